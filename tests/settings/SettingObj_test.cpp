/*
 * Checks how the settings object keeps its fields in memory, stores them in a registry-style text
 * file and brings them back. The plain tests work on a bare object. The fixture tests point
 * XDG_CONFIG_HOME at a temporary folder, so what one object saves or a test writes by hand is read
 * by the next object from the same file. Fields reach the file through Save and return through
 * Load, while window placements are written and read directly by name. Damaged values, an
 * unparsable file and failed writes are covered too, as is the tag choice, which lives in the
 * model outside the object.
 */
#include "settings/SettingObj.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "model/TagWritePlan.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The numbers come in the order MakeWindowPos takes them: height, left, top, width. EXPECT rather
// than ASSERT lets one run show all the fields that differ, and Label tells which table row
// failed.
void ExpectPos(const TWindowPos &Got, int Height, int Left, int Top, int Width, const std::string &Label = {})
{
    EXPECT_EQ(Got.Height, Height) << Label;
    EXPECT_EQ(Got.Left, Left) << Label;
    EXPECT_EQ(Got.Top, Top) << Label;
    EXPECT_EQ(Got.Width, Width) << Label;
}

// The settings of one run, with the configuration folder in a fresh temporary folder.
class SettingObjTest : public ::testing::Test {
protected:
    // The pending file error is kept outside any settings object, so it outlives a test. Taking it
    // before and after keeps one test's message from turning up in another.
    void SetUp() override { TakeRegistryFileError(); }
    void TearDown() override { TakeRegistryFileError(); }

    // The fixture only names this folder and does not create it. Tests depend on that: one checks
    // that reading leaves it absent, another puts a plain file in its place.
    std::string Folder() const { return m_Dir.Path() + "/Dorvik"; }
    std::string File() const { return Folder() + "/Kelvane.reg"; }
    // A hive holding Lines as the values of the settings key.
    void StoreValues(const std::string &Lines) const
    {
        // The folder may not exist yet, and a second call in the same test finds it already there;
        // create_directories accepts both.
        fs::create_directories(Folder());
        // Lines needs CRLF between its values but none at the end, since one is added here. Tests
        // that loop over cases count on each call replacing the values of the one before.
        kt::WriteText(File(), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n" + Lines + "\r\n");
    }
    // Every field set to a value that no stored value holds.
    static void Fill(TSettingObj &S)
    {
        // The setters add the closing separator, so an untouched field reads back as "/old/mp3/",
        // not as the text given here.
        S.SetMP3Path("/old/mp3");
        S.SetM3UPath("/old/m3u");
        S.SetTmpPath("/old/tmp");
        S.SetWAmPath("/old/wam");
        S.SetHTMPath("/old/htm");
        // A new object starts with true and 0, so false and 42 show whether Load left these two
        // fields alone or reset them.
        S.SetSavNotVal(false);
        S.LastPlayed = 42;
    }

    // Must stay declared before m_Config, whose initializer reads its path. Members are destroyed
    // in reverse order, so the environment variable is dealt with before the folder object goes.
    kt::TempDir m_Dir;
    kt::ScopedEnv m_Config{"XDG_CONFIG_HOME", m_Dir.Path().c_str()};
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Fields and setters

TEST(SettingObjPaths, EveryPathSetterEndsThePathInOneSeparator)
{
    using Setter = void (TSettingObj::*)(const std::string &);
    using Getter = const std::string &(TSettingObj::*)() const;
    // Pairs of member pointers let the same inputs run through all five setters, each checked with
    // its own getter.
    const std::pair<Setter, Getter> fields[] = {
        {&TSettingObj::SetMP3Path, &TSettingObj::MP3Path}, {&TSettingObj::SetM3UPath, &TSettingObj::M3UPath},
        {&TSettingObj::SetTmpPath, &TSettingObj::TmpPath}, {&TSettingObj::SetWAmPath, &TSettingObj::WAmPath},
        {&TSettingObj::SetHTMPath, &TSettingObj::HTMPath},
    };
    // An empty path becomes "/", which is also why an empty path stored in the file comes back as
    // one separator after Load.
    const std::pair<std::string, std::string> cases[] = {
        {"/home/ann/Music", "/home/ann/Music/"},
        {"/home/ann/Music/", "/home/ann/Music/"},
        {"", "/"},
        {"/", "/"},
        {"M\xC3\xBCsik", "M\xC3\xBCsik/"},
        // A backslash is a plain character of a name here.
        {"C:\\Music\\", "C:\\Music\\/"},
    };
    for (const auto &[set, get] : fields)
        for (const auto &[in, out] : cases) {
            // A new object for each input, so that a setter that did nothing would show "" instead
            // of the previous result.
            TSettingObj s;
            (s.*set)(in);
            EXPECT_EQ((s.*get)(), out) << in;
        }
}

// Clear resets the MP3, M3U and temporary paths and SavNotVal, which returns to true. The other
// two paths, LastPlayed and the play options must survive it.
TEST(SettingObjFields, CreateAndClearSetOnlyTheirFields)
{
    TSettingObj s;
    EXPECT_EQ(s.MP3Path(), "");
    EXPECT_EQ(s.M3UPath(), "");
    EXPECT_EQ(s.TmpPath(), "");
    EXPECT_EQ(s.WAmPath(), "");
    EXPECT_EQ(s.HTMPath(), "");
    EXPECT_TRUE(s.SavNotVal());
    EXPECT_EQ(s.LastPlayed, 0);
    EXPECT_EQ(s.PlayOptions, 0);

    s.SetMP3Path("/a");
    s.SetM3UPath("/b");
    s.SetTmpPath("/c");
    s.SetWAmPath("/d");
    s.SetHTMPath("/e");
    s.SetSavNotVal(false);
    s.LastPlayed = 5;
    s.TogglePlayOption(2);
    s.Clear();
    EXPECT_EQ(s.MP3Path(), "");
    EXPECT_EQ(s.M3UPath(), "");
    EXPECT_EQ(s.TmpPath(), "");
    EXPECT_TRUE(s.SavNotVal());
    EXPECT_EQ(s.WAmPath(), "/d/");
    EXPECT_EQ(s.HTMPath(), "/e/");
    EXPECT_EQ(s.LastPlayed, 5);
    EXPECT_TRUE(s.HasPlayOption(2));
}

TEST(SettingObjPlayOptions, TogglesOptionsZeroToSevenAndIgnoresTheRest)
{
    TSettingObj s;
    // Toggling twice has to cancel out, leaving the value at 0 for the loop below.
    s.TogglePlayOption(1);
    s.TogglePlayOption(1);
    EXPECT_EQ(s.PlayOptions, 0);
    // Options are switched on one after another and stay on: after option 3, options 0 to 3 read
    // as set and 4 to 7 as clear. With all eight on, the value is 0xFF.
    for (std::uint8_t option = 0; option < 8; ++option) {
        s.TogglePlayOption(option);
        for (std::uint8_t other = 0; other < 8; ++other)
            EXPECT_EQ(s.HasPlayOption(other), other <= option) << int(option) << " " << int(other);
    }
    EXPECT_EQ(s.PlayOptions, 0xFF);
    // 8 is the first number past the eight options and 255 the largest the parameter type holds.
    // Neither may change the value or read as set.
    for (int option : {8, 9, 255}) {
        s.TogglePlayOption(static_cast<std::uint8_t>(option));
        EXPECT_EQ(s.PlayOptions, 0xFF);
        EXPECT_FALSE(s.HasPlayOption(static_cast<std::uint8_t>(option)));
    }
    s.TogglePlayOption(1);
    EXPECT_FALSE(s.HasPlayOption(1));
    EXPECT_TRUE(s.HasPlayOption(2));
}

// ---------------------------------------------------------------------------------------
// Load and Save

TEST_F(SettingObjTest, WithoutAStoredKeyNothingChangesAndNothingIsWritten)
{
    // Both rounds share one temporary folder, so the round without any file has to come first. The
    // second has a file with a neighbouring key, whose MP3Path must not be picked up.
    for (bool otherKeyOnly : {false, true}) {
        if (otherKeyOnly) {
            fs::create_directories(Folder());
            kt::WriteText(File(), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Dorvik\\Other]\r\n\"MP3Path\"=\"/x/\"\r\n\r\n");
        }
        TSettingObj s;
        Fill(s);
        s.Load();
        EXPECT_EQ(s.MP3Path(), "/old/mp3/");
        EXPECT_EQ(s.HTMPath(), "/old/htm/");
        EXPECT_FALSE(s.SavNotVal());
        EXPECT_EQ(s.LastPlayed, 42);
        ExpectPos(s.ReadWindowPos("Main"), 400, 100, 100, 440);
        // Loading and reading a placement must not create the folder: it exists only in the round
        // that made it itself.
        EXPECT_EQ(fs::exists(Folder()), otherKeyOnly);
    }
}

TEST_F(SettingObjTest, CloseWritesThePlacementAndTheTenValues)
{
    // The order of a program start, then of a close with "Save Settings" ticked.
    {
        TSettingObj s;
        s.SetMP3Path("/opt/kelvane");
        s.SetM3UPath("/opt/kelvane");
        s.SetTmpPath("/tmp");
        s.SetSavNotVal(true);
        // No file exists yet, so the values set just before stay in force, as they would on a
        // first start.
        s.Load();
        s.TogglePlayOption(1);
        s.PlaylistPaths = 2;
        s.PlainM3U = true;
        // Goes to the file at once, which is why "Main" stands ahead of the values that Save adds.
        // Each number takes two bytes, low byte first: 400 is 0x0190, giving 90,01, and -8 is
        // 0xFFF8, giving f8,ff.
        s.WriteWindowPos("Main", MakeWindowPos(400, -8, 100, 440));
        s.Save();
    }
    // Compares the whole text, so the order of the values, their types and the CRLF line ends are
    // all fixed. A new setting or a changed default has to be entered here as well.
    EXPECT_EQ(kt::ReadText(File()), "REGEDIT4\r\n"
                                    "\r\n"
                                    "[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n"
                                    "\"Main\"=hex:90,01,f8,ff,64,00,b8,01\r\n"
                                    "\"MP3Path\"=\"/opt/kelvane/\"\r\n"
                                    "\"M3UPath\"=\"/opt/kelvane/\"\r\n"
                                    "\"TmpPath\"=\"/tmp/\"\r\n"
                                    "\"WAmPath\"=\"\"\r\n"
                                    "\"HTMPath\"=\"\"\r\n"
                                    "\"SavNotVal\"=dword:00000001\r\n"
                                    "\"LastPlayed\"=dword:00000000\r\n"
                                    "\"Tags\"=dword:00000001\r\n"
                                    "\"WriteTags\"=\"existing\"\r\n"
                                    "\"ID3v1CodePage\"=\"WINDOWS-1252\"\r\n"
                                    "\"Player\"=\"audacious\"\r\n"
                                    "\"PlayerProgram\"=\"\"\r\n"
                                    "\"PlaylistPaths\"=dword:00000002\r\n"
                                    "\"PlainM3U\"=dword:00000001\r\n"
                                    "\"Order\"=dword:00000001\r\n"
                                    "\r\n");

    // The next start sees them all; an empty stored path comes back as one separator.
    TSettingObj next;
    next.Load();
    EXPECT_EQ(next.MP3Path(), "/opt/kelvane/");
    EXPECT_EQ(next.M3UPath(), "/opt/kelvane/");
    EXPECT_EQ(next.TmpPath(), "/tmp/");
    EXPECT_EQ(next.WAmPath(), "/");
    EXPECT_EQ(next.HTMPath(), "/");
    EXPECT_TRUE(next.SavNotVal());
    EXPECT_EQ(next.LastPlayed, 0);
    // Option 1 was switched on before the save, yet the play options have no line in the file, so
    // a new object starts with none.
    EXPECT_EQ(next.PlayOptions, 0);
    EXPECT_EQ(next.PlaylistPaths, 2);
    EXPECT_TRUE(next.PlainM3U);
    // The stored number 2 has to arrive as the matching enumerator in the options handed to
    // playlist code.
    EXPECT_EQ(next.PlaylistOptions().Paths, TPlaylistPaths::BelowFolder);
    ExpectPos(next.ReadWindowPos("Main"), 400, -8, 100, 440);
}

TEST_F(SettingObjTest, AllStoredValuesRoundTrip)
{
    {
        TSettingObj s;
        // Quotes and a backslash have to be escaped in the file, and the line break in the HTM
        // path below must not split its value in two.
        s.SetMP3Path("/home/ann/Music/\"quoted\" \\ name");
        s.SetM3UPath("/home/ann/Lists");
        s.SetTmpPath("/var/tmp/");
        s.SetWAmPath("/usr/bin");
        s.SetHTMPath("/home/ann/Web\npages");
        s.SetSavNotVal(false);
        // A negative number has to survive being stored as a dword and come back with its sign.
        s.LastPlayed = -1;
        s.SetPlayer("mpv");
        s.SetPlayerProgram("/opt/mpv/bin/mpv");
        s.Save();
    }
    TSettingObj s;
    s.Load();
    EXPECT_EQ(s.MP3Path(), "/home/ann/Music/\"quoted\" \\ name/");
    EXPECT_EQ(s.M3UPath(), "/home/ann/Lists/");
    EXPECT_EQ(s.TmpPath(), "/var/tmp/");
    EXPECT_EQ(s.WAmPath(), "/usr/bin/");
    EXPECT_EQ(s.HTMPath(), "/home/ann/Web\npages/");
    EXPECT_FALSE(s.SavNotVal());
    EXPECT_EQ(s.LastPlayed, -1);
    EXPECT_EQ(s.Player(), "mpv");
    EXPECT_EQ(s.PlayerProgram(), "/opt/mpv/bin/mpv");
}

TEST_F(SettingObjTest, LoadFixesStoredPathsAndReadsAnyNonZeroSavNotValAsTrue)
{
    // Only four values are stored, so the filled object shows which fields Load touches. The dword
    // digits are hexadecimal: 0000000c is 12.
    StoreValues("\"MP3Path\"=\"/music\"\r\n"
                "\"M3UPath\"=\"\"\r\n"
                "\"SavNotVal\"=dword:00000005\r\n"
                "\"LastPlayed\"=dword:0000000c");
    TSettingObj s;
    Fill(s);
    s.Load();
    EXPECT_EQ(s.MP3Path(), "/music/");
    EXPECT_EQ(s.M3UPath(), "/");
    // Values that are not stored keep what they had.
    EXPECT_EQ(s.TmpPath(), "/old/tmp/");
    EXPECT_EQ(s.WAmPath(), "/old/wam/");
    EXPECT_TRUE(s.SavNotVal());
    EXPECT_EQ(s.LastPlayed, 12);
    // A file from before the choice of player: Audacious, its own program.
    EXPECT_EQ(s.Player(), "audacious");
    EXPECT_EQ(s.PlayerProgram(), "");

    // The 5 read above was reduced to true, so saving writes 1 and not the number that was found.
    s.Save();
    EXPECT_NE(kt::ReadText(File()).find("\"SavNotVal\"=dword:00000001\r\n"), std::string::npos);

    StoreValues("\"SavNotVal\"=dword:00000000");
    s.Load();
    EXPECT_FALSE(s.SavNotVal());
}

TEST_F(SettingObjTest, AValueOfTheWrongTypeKeepsItsDefaultAndTheOthersAreRead)
{
    // The expected fields build on Fill: a value that is damaged or not stored keeps "/old/mp3/",
    // "/old/tmp/", false or 42. In the third row SavNotVal is a string and stays false, while
    // LastPlayed after it is still read as 1.
    struct Case {
        std::string Values;
        // Names are compared in order as well, so the last row expects LastPlayed ahead of Tags.
        std::vector<std::string> Damaged;
        const char *MP3Path;
        const char *TmpPath;
        bool SavNotVal;
        int LastPlayed;
    } const cases[] = {
        {"\"MP3Path\"=\"/new\"\r\n\"M3UPath\"=dword:00000001\r\n\"TmpPath\"=\"/t\"",
         {"M3UPath"},
         "/new/",
         "/t/",
         false,
         42},
        {"\"MP3Path\"=hex:2f", {"MP3Path"}, "/old/mp3/", "/old/tmp/", false, 42},
        {"\"TmpPath\"=\"/t\"\r\n\"SavNotVal\"=\"1\"\r\n\"LastPlayed\"=dword:1",
         {"SavNotVal"},
         "/old/mp3/",
         "/t/",
         false,
         1},
        {"\"SavNotVal\"=dword:1\r\n\"LastPlayed\"=hex:01,00,00,00\r\n\"Tags\"=\"2\"",
         {"LastPlayed", "Tags"},
         "/old/mp3/",
         "/old/tmp/",
         true,
         42},
    };
    for (const auto &c : cases) {
        StoreValues(c.Values);
        TSettingObj s;
        Fill(s);
        EXPECT_NO_THROW(s.Load()) << c.Values;
        EXPECT_EQ(s.TakeDamagedValues(), c.Damaged) << c.Values;
        // Taking the list empties it, so a caller reports each damaged value once.
        EXPECT_TRUE(s.TakeDamagedValues().empty()) << "taken once";
        EXPECT_EQ(s.MP3Path(), c.MP3Path) << c.Values;
        EXPECT_EQ(s.TmpPath(), c.TmpPath) << c.Values;
        EXPECT_EQ(s.SavNotVal(), c.SavNotVal) << c.Values;
        EXPECT_EQ(s.LastPlayed, c.LastPlayed) << c.Values;
    }
}

// ---------------------------------------------------------------------------------------
// The window placement

TEST_F(SettingObjTest, ReadWindowPosReadsAtMostEightBytesOverTheDefaults)
{
    // Bytes are laid over the default placement from the front, two per field with the low byte
    // first. 2c,01 is 0x012c, so height 300; with four bytes, height and left change while top and
    // width stay at 100 and 440. Nine bytes are one too many and count as damage.
    struct Case {
        const char *Value;  // the "Main" line, without its name
        int Height, Left, Top, Width;
        const char *Error;
    } const cases[] = {
        {"hex:2c,01,0a,00,14,00,20,03", 300, 10, 20, 800, nullptr},
        {"hex:2c,01,0a,00", 300, 10, 100, 440, nullptr},
        // One byte replaces the low byte of the default height 400 (0x0190).
        {"hex:01", 0x0101, 100, 100, 440, nullptr},
        {"hex:", 400, 100, 100, 440, nullptr},
        {"hex:00,80,ff,7f,f8,ff,00,00", -32768, 32767, -8, 0, nullptr},
        {"hex:2c,01,0a,00,14,00,20,03,00", 0, 0, 0, 0, "Invalid data type for 'Main'"},
        {"\"400\"", 0, 0, 0, 0, "Invalid data type for 'Main'"},
        {"dword:00000190", 0, 0, 0, 0, "Invalid data type for 'Main'"},
    };
    for (const auto &c : cases) {
        StoreValues(std::string("\"Main\"=") + c.Value);
        TSettingObj s;
        // Rows with an error expect the defaults, so their four zeros are not compared.
        if (c.Error) {
            // A damaged placement is the default one, and its name is told.
            ExpectPos(s.ReadWindowPos("Main"), 400, 100, 100, 440, c.Value);
            EXPECT_EQ(s.TakeDamagedValues(), std::vector<std::string>{"Main"}) << c.Value;
        } else {
            ExpectPos(s.ReadWindowPos("Main"), c.Height, c.Left, c.Top, c.Width, c.Value);
            EXPECT_TRUE(s.TakeDamagedValues().empty()) << c.Value;
        }
        // The name is the caller's.
        ExpectPos(s.ReadWindowPos("Other"), 400, 100, 100, 440, c.Value);
    }
}

TEST_F(SettingObjTest, WindowValuesKeepTheirLowSixteenBits)
{
    TSettingObj s;
    // 70000 is 0x11170; its low sixteen bits are 0x1170, stored as 70,11 and read back as 4464.
    // 32768 is stored as 00,80 and returns as -32768, because the fields are read as signed.
    s.WriteWindowPos("Main", MakeWindowPos(70000, -8, -32768, 32768));
    s.WriteWindowPos("Other", MakeWindowPos(1, 2, 3, 4));
    const std::string text = kt::ReadText(File());
    EXPECT_NE(text.find("\"Main\"=hex:70,11,f8,ff,00,80,00,80\r\n"), std::string::npos) << text;
    // Neither Save nor Load was called: placements pass straight through the file, and writing
    // "Other" left "Main" in place.
    ExpectPos(s.ReadWindowPos("Main"), 4464, -8, -32768, -32768);
    ExpectPos(s.ReadWindowPos("Other"), 1, 2, 3, 4);
}

// ---------------------------------------------------------------------------------------
// Failures

TEST_F(SettingObjTest, WithoutSaveNothingIsWrittenAndTheEarlierRunsValuesStay)
{
    {
        TSettingObj s;
        s.SetMP3Path("/first");
        s.WriteWindowPos("Main", MakeWindowPos(300, 1, 2, 500));
        s.Save();
    }
    // Taken after the first object is gone, as the state that the second run must leave untouched.
    const std::string stored = kt::ReadText(File());
    {
        // "Save Settings" unticked: the object goes without Save.
        TSettingObj s;
        s.Load();
        s.SetMP3Path("/second");
        s.LastPlayed = 9;
    }
    // Setters change only the object, and its destructor does not save, so the file must match to
    // the byte.
    EXPECT_EQ(kt::ReadText(File()), stored);
    TSettingObj s;
    s.Load();
    EXPECT_EQ(s.MP3Path(), "/first/");
    ExpectPos(s.ReadWindowPos("Main"), 300, 1, 2, 500);
}

TEST_F(SettingObjTest, AKeyThatCannotBeCreatedMakesSaveSilentButAFailedWriteRaises)
{
    // A plain file where the folder should be keeps the key from being created. Save and
    // WriteWindowPos then give up without raising, and that file stays as it was.
    kt::WriteText(Folder(), "a file where the folder belongs");
    TSettingObj s;
    s.SetMP3Path("/music");
    EXPECT_NO_THROW(s.Save());
    EXPECT_NO_THROW(s.WriteWindowPos("Main", MakeWindowPos(1, 2, 3, 4)));
    EXPECT_EQ(kt::ReadText(Folder()), "a file where the folder belongs");

    fs::remove(Folder());
    // Room for the new key but not for its first value.
    kt::FileSizeLimit limit(60);
    if (!limit.Set())
        GTEST_SKIP() << "RLIMIT_FSIZE cannot be set";
    try {
        s.Save();
        ADD_FAILURE() << "Save raised nothing";
    } catch (const ERegistryException &e) {
        // Only the beginning is compared; what follows the colon is left open.
        EXPECT_TRUE(std::string(e.what()).starts_with("Failed to set data for 'MP3Path': ")) << e.what();
    }
    // The key alone takes 50 bytes and fits within the limit of 60. The MP3Path line would add 21
    // and reach 71, so its write fails and the file keeps the key without values.
    EXPECT_EQ(kt::ReadText(File()), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n\r\n");
}

TEST_F(SettingObjTest, AnUnparsableFileGivesTheDefaultsOneMessageAndIsKept)
{
    // The closing quote of the path is missing, which makes the whole file unparsable, not just
    // one value damaged.
    const std::string broken = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n\"MP3Path\"=\"/music\r\n";
    fs::create_directories(Folder());
    kt::WriteText(File(), broken);

    TSettingObj s;
    s.SetMP3Path("/opt/kelvane");
    EXPECT_NO_THROW(s.Load());
    EXPECT_EQ(s.MP3Path(), "/opt/kelvane/");
    ExpectPos(s.ReadWindowPos("Main"), 400, 100, 100, 440);
    // Taken after both Load and ReadWindowPos have met the broken file. The message has to name
    // the copy ending in .bad and fit on one line.
    const std::string message = TakeRegistryFileError();
    EXPECT_NE(message.find(File() + ".bad"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    EXPECT_EQ(kt::ReadText(File() + ".bad"), broken);

    // Saving starts a good file in place of the broken one, adds no new error and leaves the .bad
    // copy as it was.
    s.Save();
    EXPECT_EQ(TakeRegistryFileError(), "");
    EXPECT_EQ(kt::ReadText(File() + ".bad"), broken);
    TSettingObj next;
    next.Load();
    EXPECT_EQ(next.MP3Path(), "/opt/kelvane/");
}

TEST_F(SettingObjTest, TheTagSettingsComeBackAndReachTheModel)
{
    // The tag choices are shared by the whole process, and the setters and Load below change them;
    // these guards keep that from reaching other tests.
    const kt::ScopedTagChoice restore(TTagChoice::V2Fallback);
    const kt::ScopedTagWrite restoreWrite(TTagWrite::Existing);
    {
        TSettingObj s;
        EXPECT_EQ(s.WriteTags(), TTagWrite::Existing);
        s.SetTags(TTagChoice::V2First);
        s.SetWriteTags(TTagWrite::V1);
        // The setters pass the choice on to the model at once, before anything is saved.
        EXPECT_EQ(GetTagChoice(), TTagChoice::V2First);
        EXPECT_EQ(GetTagWrite(), TTagWrite::V1);
        s.Save();
    }
    EXPECT_NE(kt::ReadText(File()).find("\"WriteTags\"=\"v1\""), std::string::npos);
    // Moves the model away from the saved choices, so that the values found after Load can only
    // have come from the file.
    SetTagChoice(TTagChoice::V1Only);
    SetTagWrite(TTagWrite::Existing);
    TSettingObj next;
    next.Load();
    EXPECT_EQ(next.Tags(), TTagChoice::V2First);
    EXPECT_EQ(GetTagChoice(), TTagChoice::V2First);
    EXPECT_EQ(GetTagWrite(), TTagWrite::V1);
}

TEST_F(SettingObjTest, WriteTagsReadsEachWordAndTheOlderKeepId3v2)
{
    const kt::ScopedTagWrite restore(TTagWrite::Existing);
    // WriteTags wins when both values are stored, as the third row shows, and an unknown word
    // counts as Existing. KeepID3v2 decides only when WriteTags is absent: 0 gives V1 and 1 gives
    // Existing.
    struct TCase {
        const char *Lines;
        TTagWrite Want;
    } cases[] = {
        {"\"WriteTags\"=\"both\"\r\n", TTagWrite::Both},
        {"\"WriteTags\"=\"v2\"\r\n", TTagWrite::V2},
        {"\"WriteTags\"=\"existing\"\r\n\"KeepID3v2\"=dword:00000000\r\n", TTagWrite::Existing},
        {"\"WriteTags\"=\"sometimes\"\r\n", TTagWrite::Existing},
        // "Keep ID3v2 in step" turned off, before there was a "Write tags".
        {"\"KeepID3v2\"=dword:00000000\r\n", TTagWrite::V1},
        {"\"KeepID3v2\"=dword:00000001\r\n", TTagWrite::Existing},
    };
    for (const TCase &c : cases) {
        // Clears what the previous row left in the model, so a Load that failed to pass its result
        // on would show up in the rows expecting another value.
        SetTagWrite(TTagWrite::Existing);
        StoreValues(c.Lines);
        TSettingObj s;
        s.Load();
        EXPECT_EQ(s.WriteTags(), c.Want) << c.Lines;
        EXPECT_EQ(GetTagWrite(), c.Want) << c.Lines;
    }
}
