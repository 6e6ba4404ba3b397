/*
 * Exercises a registry kept as a REGEDIT4 text file: where the file lies, what is written and read
 * back, and what happens when it cannot be read, parsed or replaced. Most tests use a fixture that
 * points XDG_CONFIG_HOME at a temporary folder, put a file there with Store or through a
 * TRegistry, and then look at both the values and the raw text. Messages about bad files collect
 * outside the TRegistry objects until they are taken, so the fixture empties them before and after
 * each test.
 */
#include "platform/Registry.h"
#include "platform/TextArgs.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The path below HKEY_CURRENT_USER. Its two parts return as the folder and the file name,
// Dorvik/Kelvane.reg, which Folder() and File() spell out by hand.
const std::string Key = "Dorvik\\Kelvane";

// Lines joined with CR LF, each one ended by it.
std::string Crlf(std::initializer_list<std::string> Lines)
{
    std::string out;
    for (const auto &line : Lines)
        out += line + "\r\n";
    return out;
}

std::string Hex(const std::vector<unsigned char> &Bytes)
{
    std::string out;
    // Two digits and the closing NUL take three of the four bytes.
    char buf[4];
    for (unsigned char b : Bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

// Reads Name as a string ('s'), an integer ('i', in decimal) or bytes ('b', in hex).
std::string ReadAs(const TRegistry &Reg, char Kind, const std::string &Name, std::size_t BufSize = 64)
{
    if (Kind == 's')
        return Reg.ReadString(Name);
    if (Kind == 'i')
        return std::to_string(Reg.ReadInteger(Name));
    // The buffer's size is the limit given to ReadBinaryData, and the count it returns cuts the
    // buffer to the bytes really read. A test can thus provoke an error with a BufSize smaller
    // than the value.
    std::vector<unsigned char> buf(BufSize);
    buf.resize(Reg.ReadBinaryData(Name, buf));
    return Hex(buf);
}

std::vector<std::string> FolderEntries(const std::string &Folder)
{
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(Folder))
        names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
}

// A hive in a fresh configuration folder, with no error messages left over.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { TakeRegistryFileError(); }
    void TearDown() override
    {
        // A hook may hold references to locals of the test body, which are gone by now, so it must
        // not stay installed.
        SetRegistryErrorHook(nullptr);
        TakeRegistryFileError();
    }

    std::string Folder() const { return m_Dir.Path() + "/Dorvik"; }
    std::string File() const { return Folder() + "/Kelvane.reg"; }
    void Store(const std::string &Text) const
    {
        // The folder does not exist in a fresh configuration folder, so it is made before the file
        // is written.
        fs::create_directories(Folder());
        kt::WriteText(File(), Text);
    }

    kt::TempDir m_Dir;
    // Must stay below m_Dir: members are initialised in the order of declaration, and this one
    // reads the path of the folder.
    kt::ScopedEnv m_Config{"XDG_CONFIG_HOME", m_Dir.Path().c_str()};
};

// What a newly created key leaves in the file. The last empty string yields the blank line that
// closes the key's section.
const std::string EmptyKeyFile = Crlf({"REGEDIT4", "", "[HKEY_CURRENT_USER\\Dorvik\\Kelvane]", ""});

}  // namespace

// ---------------------------------------------------------------------------------------
// Where the hive lives

TEST(RegistryFileName, FollowsXdgConfigHomeAndFallsBackToDotConfig)
{
    struct Case {
        const char *Config;
        const char *Home;
        const char *Expected;
    } const cases[] = {
        {"/srv/cfg", "/home/ann", "/srv/cfg/Dorvik/Kelvane.reg"},
        {"/srv/cfg/", "/home/ann", "/srv/cfg/Dorvik/Kelvane.reg"},
        {nullptr, "/home/ann", "/home/ann/.config/Dorvik/Kelvane.reg"},
        {"", "/home/ann/", "/home/ann/.config/Dorvik/Kelvane.reg"},
        // XDG base directories must be absolute: a relative one is ignored.
        {"cfg", "/home/ann", "/home/ann/.config/Dorvik/Kelvane.reg"},
    };
    for (const auto &c : cases) {
        // A null Config stands for an unset variable, which must give the same result as the empty
        // one.
        kt::ScopedEnv config("XDG_CONFIG_HOME", c.Config);
        kt::ScopedEnv home("HOME", c.Home);
        EXPECT_EQ(RegistryFileName(), c.Expected) << (c.Config ? c.Config : "(unset)");
        // The object must agree with the free function, so it is built while both variables still
        // have the values of this case.
        EXPECT_EQ(TRegistry().FileName(), c.Expected);
    }
}

// ---------------------------------------------------------------------------------------
// Writing and reading back

TEST_F(RegistryTest, WritesTheFileTextTheRegistryEditorWrites)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, true));
    reg.WriteString("MP3Path", "/home/ann/Music/");
    reg.WriteString("Quote", "a \"b\" c:\\d\\");
    reg.WriteInteger("SavNotVal", 1);
    reg.WriteInteger("LastPlayed", 10);
    // Stored as its 32-bit two's complement: 2^32 - 2 is fffffffe.
    reg.WriteInteger("Neg", -2);
    const unsigned char main[] = {0x90, 0x01, 0x64, 0x00, 0x64, 0x00, 0xb8, 0x01};
    reg.WriteBinaryData("Main", main);
    // A line break cannot stand in a quoted text: the string goes as hex(1) with its NUL.
    reg.WriteString("Lines", "a\nb");
    // The empty name is the key's default value, which the file writes as @ without quotes.
    reg.WriteString("", "default");
    // Names compare without case; the first spelling and the place stay.
    reg.WriteString("mp3path", "/srv/music/");
    reg.CloseKey();

    // The whole text is compared, so the order of the values counts too: MP3Path is still first
    // although it was written again last.
    EXPECT_EQ(kt::ReadText(File()), Crlf({
                                        "REGEDIT4",
                                        "",
                                        "[HKEY_CURRENT_USER\\Dorvik\\Kelvane]",
                                        "\"MP3Path\"=\"/srv/music/\"",
                                        "\"Quote\"=\"a \\\"b\\\" c:\\\\d\\\\\"",
                                        "\"SavNotVal\"=dword:00000001",
                                        "\"LastPlayed\"=dword:0000000a",
                                        "\"Neg\"=dword:fffffffe",
                                        "\"Main\"=hex:90,01,64,00,64,00,b8,01",
                                        "\"Lines\"=hex(1):61,0a,62,00",
                                        "@=\"default\"",
                                        "",
                                    }));
}

TEST_F(RegistryTest, EveryTypeReadsBackWhatWasWritten)
{
    // Chosen for the escaping and for the switch to hex: lone and trailing backslashes, quotes,
    // line breaks, UTF-8 and a NUL. The last one needs its length of 10 (3 + 1 + 6), as a plain
    // literal would end at the NUL.
    const std::vector<std::string> texts = {
        "",
        "/home/ann/Music/",
        "C:\\Music\\",
        "\\",
        "\"",
        "say \"hi\"\\",
        "two\r\nlines",
        "M\xC3\xBCsik \xE2\x99\xAB",
        "tab\there",
        std::string("nul\0inside", 10),
    };
    const std::vector<std::int32_t> numbers = {0, 1, 10, -1, -8, INT32_MIN, INT32_MAX};
    std::vector<unsigned char> longBytes(300);
    // As 7 is odd, the first 256 entries take every byte value once; the cast keeps the low eight
    // bits, so entry 37 is 259 - 256 = 3.
    for (std::size_t i = 0; i < longBytes.size(); ++i)
        longBytes[i] = static_cast<unsigned char>(i * 7);
    const std::vector<std::vector<unsigned char>> blobs = {{}, {0x00}, {0xf8, 0xff}, longBytes};
    {
        // The writing object ends with this block, without a CloseKey, so the values read below
        // have to come from the file.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, true));
        for (std::size_t i = 0; i < texts.size(); ++i)
            reg.WriteString("S" + std::to_string(i), texts[i]);
        for (std::size_t i = 0; i < numbers.size(); ++i)
            reg.WriteInteger("I" + std::to_string(i), numbers[i]);
        for (std::size_t i = 0; i < blobs.size(); ++i)
            reg.WriteBinaryData("B" + std::to_string(i), blobs[i]);
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, false));
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(reg.ReadString("S" + std::to_string(i)), texts[i]) << i;
    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(reg.ReadInteger("I" + std::to_string(i)), numbers[i]) << i;
    // The longest blob has 300 bytes and would not fit ReadAs's usual buffer of 64.
    for (std::size_t i = 0; i < blobs.size(); ++i)
        EXPECT_EQ(ReadAs(reg, 'b', "B" + std::to_string(i), 512), Hex(blobs[i])) << i;

    // Long hex data is wrapped within 80 columns, the registry editor's way.
    const std::string text = kt::ReadText(File());
    std::size_t continued = 0;
    // Takes one line at a time: end is the next CR LF, and at moves two past it to the start of
    // the following line.
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        const std::string line = text.substr(at, end - at);
        EXPECT_LE(line.size(), 80u) << line;
        if (line.starts_with("  "))
            ++continued;
    }
    // A continuation line has two blanks, three characters a byte and a backslash, so 25 bytes
    // make 78 columns and 26 would make 81. The first line of B3 has room for 23 of its 300 bytes,
    // and the other 277 need at least 12 lines.
    EXPECT_GE(continued, 300u / 25);
}

TEST_F(RegistryTest, KeepsOtherKeysAndValueTypesItDoesNotUse)
{
    // None of these values is read here. Odd is a hex(4) of only two bytes, which must survive as
    // it stands rather than be turned into a dword.
    const std::string other = Crlf({
        "[HKEY_CURRENT_USER\\Dorvik\\Other]",
        "@=\"default\"",
        "\"Expand\"=hex(2):25,48,4f,4d,45,25,00",
        "\"Multi\"=hex(7):61,00,62,00,00",
        "\"Big\"=hex(b):01,00,00,00,00,00,00,00",
        "\"Odd\"=hex(4):01,02",
    });
    Store("REGEDIT4\r\n\r\n" + other + "\r\n");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, true));
    reg.WriteInteger("LastPlayed", 3);
    // Read while the key is still open: a write reaches the file before WriteInteger returns. The
    // foreign section keeps its bytes and its place, and the new key follows it.
    EXPECT_EQ(kt::ReadText(File()),
              "REGEDIT4\r\n\r\n" + other + "\r\n" +
                  Crlf({"[HKEY_CURRENT_USER\\Dorvik\\Kelvane]", "\"LastPlayed\"=dword:00000003", ""}));
}

// ---------------------------------------------------------------------------------------
// Reading files written by hand or by other tools

TEST_F(RegistryTest, ReadsTheFormsOfHandWrittenFiles)
{
    struct Case {
        const char *Label;
        std::string Text;
        const char *Name;
        char Kind;
        // In the form ReadAs gives: decimal for 'i', so dword:a becomes 10 and FFFFFFF8 becomes
        // -8, and hex digits without commas for 'b'.
        std::string Expected;
    } const cases[] = {
        {"LF line ends", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\n\"A\"=\"x\"\n", "A", 's', "x"},
        {"no blank lines, no final line end", "REGEDIT4\r\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n\"A\"=dword:a", "A",
         'i', "10"},
        {"byte-order mark", "\xEF\xBB\xBFREGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n\"A\"=\"x\"\r\n", "A",
         's', "x"},
        {"comments and blanks",
         "REGEDIT4\r\n; kept by hand\r\n\r\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n"
         "  ; note\r\n\"A\"=\"x\"  \r\n",
         "A", 's', "x"},
        {"key and value names in another case",
         "REGEDIT4\r\n\r\n[hkey_current_user\\DORVIK\\kelvane]\r\n\"a\"=\"x\"\r\n", "A", 's', "x"},
        {"upper-case DWORD and hex digits",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n\"A\"=DWORD:FFFFFFF8\r\n", "A", 'i', "-8"},
        {"blanks around =", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n\"A\" = \"x\"\r\n", "A", 's', "x"},
        {"hex continued over lines",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n\"A\"=hex:01,02,\\\r\n  03, 04,\\\r\n  05\r\n", "A",
         'b', "0102030405"},
        {"hex directly after the colon continued",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n\"A\"=hex:\\\r\n  0a\r\n", "A", 'b', "0a"},
        {"empty hex", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n\"A\"=hex:\r\n", "A", 'b', ""},
        {"expandable string", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n\"A\"=hex(2):61,62,00\r\n", "A",
         's', "ab"},
        {"a key given twice is one key",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n\"A\"=\"x\"\r\n\r\n"
         "[HKEY_CURRENT_USER\\Other]\r\n\"B\"=\"y\"\r\n\r\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n\"C\"=\"z\"\r\n",
         "C", 's', "z"},
        {"the last of two values counts",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n\"A\"=\"x\"\r\n\"a\"=dword:2\r\n", "A", 'i', "2"},
        {"default value", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n@=\"d\"\r\n", "", 's', "d"},
        {"escaped quote in a name", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n\"a\\\"b\"=\"x\"\r\n",
         "a\"b", 's', "x"},
    };
    for (const auto &c : cases) {
        Store(c.Text);
        // A new object for each case, opened after Store, so that it meets the text just written.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, false)) << c.Label;
        EXPECT_TRUE(reg.ValueExists(c.Name)) << c.Label;
        EXPECT_EQ(ReadAs(reg, c.Kind, c.Name), c.Expected) << c.Label;
        // No message means that the form was accepted as it is, not put aside as a bad file.
        EXPECT_EQ(TakeRegistryFileError(), "") << c.Label;
    }
}

TEST_F(RegistryTest, ReadingAnotherTypeOrAMissingValueRaisesTheReadError)
{
    // Each value fits some kind of read badly: Odd is a hex(4) of two bytes, not four, Nine is one
    // byte longer than the buffer used below, and Multi is a list of strings.
    Store(Crlf({
        "REGEDIT4",
        "",
        "[HKEY_CURRENT_USER\\Dorvik\\Kelvane]",
        "\"S\"=\"text\"",
        "\"D\"=dword:00000001",
        "\"B\"=hex:01,02",
        "\"Odd\"=hex(4):01,02",
        "\"Nine\"=hex:01,02,03,04,05,06,07,08,09",
        "\"Multi\"=hex(7):61,00,00",
    }));
    struct Case {
        const char *Name;
        char Kind;
        // Two messages are told apart: a value that exists but does not suit the read, and one
        // that is not there.
        const char *Message;
    } const cases[] = {
        {"S", 'i', "Invalid data type for 'S'"},         {"S", 'b', "Invalid data type for 'S'"},
        {"D", 's', "Invalid data type for 'D'"},         {"D", 'b', "Invalid data type for 'D'"},
        {"B", 's', "Invalid data type for 'B'"},         {"B", 'i', "Invalid data type for 'B'"},
        {"Odd", 'i', "Invalid data type for 'Odd'"},     {"Nine", 'b', "Invalid data type for 'Nine'"},
        {"Multi", 's', "Invalid data type for 'Multi'"}, {"Gone", 's', "Failed to get data for 'Gone'"},
        {"Gone", 'i', "Failed to get data for 'Gone'"},  {"Gone", 'b', "Failed to get data for 'Gone'"},
    };
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, false));
    for (const auto &c : cases) {
        try {
            // The buffer of 8 makes Nine fail for its length alone, with the same message as a
            // wrong type.
            ReadAs(reg, c.Kind, c.Name, 8);
            // Reached only if nothing was raised. It records the failure without ending the test,
            // so the remaining cases still run.
            ADD_FAILURE() << c.Name << " read as " << c.Kind << " raised nothing";
        } catch (const ERegistryException &e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
    // Eight bytes fit a buffer of eight.
    EXPECT_EQ(ReadAs(reg, 'b', "B", 2), "0102");
}

// ---------------------------------------------------------------------------------------
// Opening and creating keys

TEST_F(RegistryTest, OpeningWithoutCreateLeavesNoTraceAndCreateStoresTheKey)
{
    // Replaces the fixture's folder for this test by one whose parents do not exist either. File()
    // does not follow it, so the path is spelled out next.
    kt::ScopedEnv deeper("XDG_CONFIG_HOME", (m_Dir.Path() + "/not/yet").c_str());
    const std::string file = m_Dir.Path() + "/not/yet/Dorvik/Kelvane.reg";
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(Key, false));
    EXPECT_FALSE(reg.ValueExists("MP3Path"));
    // Looks at the topmost folder that would have been made, so a folder created at any depth
    // would show.
    EXPECT_FALSE(fs::exists(m_Dir.Path() + "/not"));
    // The failed OpenKey left no key open, and a write then raises instead of creating one.
    EXPECT_THROW(reg.WriteString("MP3Path", "/"), ERegistryException);

    ASSERT_TRUE(reg.OpenKey(Key, true));
    EXPECT_EQ(kt::ReadText(file), EmptyKeyFile);
    // The mask drops bits beyond the usual nine and the three special ones; the folder must be
    // open to its owner alone, mode 0700.
    EXPECT_EQ(fs::status(m_Dir.Path() + "/not/yet/Dorvik").permissions() & fs::perms::all, fs::perms::owner_all);
    reg.CloseKey();
    // The file exists by now, but without this key, so opening still fails when creation is not
    // asked for.
    EXPECT_FALSE(reg.OpenKey("Dorvik\\Other", false));
    // A leading backslash names the same key.
    EXPECT_TRUE(reg.OpenKey("\\Dorvik\\Kelvane", false));
}

TEST_F(RegistryTest, AKeyThatCannotBeStoredFailsToOpenAndNothingIsReplaced)
{
    // The folder of the file is a file: nothing can be created below it.
    kt::WriteText(Folder(), "not a folder");
    EXPECT_FALSE(TRegistry().OpenKey(Key, true));
    EXPECT_EQ(kt::ReadText(Folder()), "not a folder");

    // A hive that cannot be read is not overwritten either.
    fs::remove(Folder());
    // A directory takes the place of the file, so it exists but has no text to read.
    fs::create_directories(File());
    EXPECT_FALSE(TRegistry().OpenKey(Key, true));
    EXPECT_TRUE(fs::is_directory(File()));
    // Unlike a file that cannot be parsed, this case only makes OpenKey fail; no message waits for
    // the caller.
    EXPECT_EQ(TakeRegistryFileError(), "");
}

// A settings file that is a FIFO used to hold the start before any window showed, and
// one linked to /dev/zero was read until memory ran out: neither is read, the defaults
// apply, and nothing replaces them.
TEST_F(RegistryTest, AFifoOrADeviceIsNotReadNorReplaced)
{
    const struct Case {
        const char *Label;
        // Returns void because ASSERT_EQ needs it. A failed assertion leaves only the function,
        // not the test.
        std::function<void(const std::string &)> Make;
    } cases[] = {
        {"FIFO without a writer", [](const std::string &Name) { ASSERT_EQ(mkfifo(Name.c_str(), 0600), 0); }},
        {"link to /dev/zero", [](const std::string &Name) { fs::create_symlink("/dev/zero", Name); }},
    };
    alarm(20);  // a blocking open would hang here: the alarm ends the test instead
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Label);
        fs::create_directories(Folder());
        c.Make(File());
        EXPECT_FALSE(TRegistry().OpenKey(Key, false));
        // Asking for creation must not help: a hive that could not be read is not taken for an
        // empty one.
        EXPECT_FALSE(TRegistry().OpenKey(Key, true));
        EXPECT_EQ(TakeRegistryFileError(), "");
        // symlink_status looks at the entry itself and not at what it links to, so a link replaced
        // by a plain file would be noticed.
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(File())));
        // Neither a .bad copy nor a temporary file may lie beside the entry.
        EXPECT_EQ(FolderEntries(Folder()), std::vector<std::string>{"Kelvane.reg"});
        fs::remove(File());
    }
    // Cancels the alarm, which would otherwise end a later test of the same process.
    alarm(0);
}

// ---------------------------------------------------------------------------------------
// Safe writes

TEST_F(RegistryTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, true));
    reg.WriteString("MP3Path", "/home/ann/Music/");
    const std::string before = kt::ReadText(File());
    {
        // Larger than the old file, smaller than the new one.
        kt::FileSizeLimit limit(before.size() + 10);
        if (!limit.Set())
            GTEST_SKIP() << "RLIMIT_FSIZE cannot be set";
        try {
            reg.WriteString("MP3Path", "/home/ann/Music/with a much longer folder name/");
            ADD_FAILURE() << "the write raised nothing";
        } catch (const ERegistryException &e) {
            // Only the fixed beginning is compared, as the rest gives the reason of the failure.
            EXPECT_TRUE(std::string(e.what()).starts_with("Failed to set data for 'MP3Path': ")) << e.what();
        }
    }
    EXPECT_EQ(kt::ReadText(File()), before);
    EXPECT_EQ(FolderEntries(Folder()), std::vector<std::string>{"Kelvane.reg"});
    // The open key keeps what the file holds.
    EXPECT_EQ(reg.ReadString("MP3Path"), "/home/ann/Music/");
}

TEST_F(RegistryTest, ASettingsFileKeptAsALinkStaysALink)
{
    const std::string dots = m_Dir.Path() + "/dotfiles";
    fs::create_directories(dots);
    fs::create_directories(Folder());
    kt::WriteText(dots + "/Kelvane.reg", EmptyKeyFile);
    // A relative link is resolved from its own folder, so from Dorvik it leads up to dotfiles
    // beside it.
    fs::create_symlink("../dotfiles/Kelvane.reg", File());

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, false));
    reg.WriteString("MP3Path", "/home/ann/Music/");
    reg.CloseKey();

    EXPECT_TRUE(fs::is_symlink(File()));
    // The link keeps its relative text; it is not rewritten as a full path.
    EXPECT_EQ(fs::read_symlink(File()).string(), "../dotfiles/Kelvane.reg");
    EXPECT_NE(kt::ReadText(dots + "/Kelvane.reg").find("\"MP3Path\"=\"/home/ann/Music/\""), std::string::npos);
    // Both folders are listed because a temporary file could be left beside the link as well as
    // beside its target.
    EXPECT_EQ(FolderEntries(dots), std::vector<std::string>{"Kelvane.reg"});
    EXPECT_EQ(FolderEntries(Folder()), std::vector<std::string>{"Kelvane.reg"});
}

// ---------------------------------------------------------------------------------------
// A file that cannot be parsed

TEST_F(RegistryTest, AnUnparsableFileIsKeptAsBadReportedOnceAndTheHiveStartsEmpty)
{
    const std::string head = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n";
    struct Case {
        const char *Label;
        std::string Text;
        // The line the message must name, counted from 1.
        int Line;
    } const cases[] = {
        {"another header", "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n", 1},
        {"blank only", "\r\n", 1},
        {"value before any key", "REGEDIT4\r\n\r\n\"A\"=\"x\"\r\n", 3},
        {"key without closing bracket", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane\r\n", 3},
        {"deleted key", "REGEDIT4\r\n\r\n[-HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n", 3},
        {"deleted value", head + "\"A\"=-\r\n", 4},
        {"stray line", head + "\"A\"=\"x\"\r\nMP3Path=/home\r\n", 5},
        {"unknown escape", head + "\"A\"=\"C:\\Music\"\r\n", 4},
        {"unterminated text", head + "\"A\"=\"x\r\n", 4},
        {"text after the quote", head + "\"A\"=\"x\"y\r\n", 4},
        {"name without =", head + "\"A\"\r\n", 4},
        {"dword of nine digits", head + "\"A\"=dword:000000001\r\n", 4},
        {"dword not hex", head + "\"A\"=dword:0000000g\r\n", 4},
        {"bad hex byte", head + "\"A\"=hex:01,123\r\n", 4},
        {"hex type not a number", head + "\"A\"=hex(z):01\r\n", 4},
        {"hex continued past the end", head + "\"A\"=hex:01,\\\r\n", 4},
    };
    for (const auto &c : cases) {
        Store(c.Text);
        std::vector<std::string> shown;
        // Captures the list of this round by reference; the next round installs its own hook
        // before it opens a key.
        SetRegistryErrorHook([&](const std::string &m) { shown.push_back(m); });

        EXPECT_FALSE(TRegistry().OpenKey(Key, false)) << c.Label;
        ASSERT_EQ(shown.size(), 1u) << c.Label;
        // A find that must give 0 ties the text to the start of the message. What follows the line
        // number is left open.
        EXPECT_EQ(
            shown[0].find("The settings file " + File() + " could not be read (line " + std::to_string(c.Line) + ": "),
            0u)
            << shown[0];
        EXPECT_NE(shown[0].find("It was kept as " + File() + ".bad and the default settings apply."), std::string::npos)
            << shown[0];
        // The hook does not use the message up: the same text still waits to be taken.
        EXPECT_EQ(TakeRegistryFileError(), shown[0]) << c.Label;
        // The file put aside keeps its bytes, so its owner can repair it by hand.
        EXPECT_EQ(kt::ReadText(File() + ".bad"), c.Text) << c.Label;
        EXPECT_FALSE(fs::exists(File())) << c.Label;

        // Once aside, the file is not reported again; the next write starts a new one.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, true));
        reg.WriteInteger("LastPlayed", 1);
        EXPECT_EQ(shown.size(), 1u) << c.Label;
        EXPECT_EQ(TakeRegistryFileError(), "") << c.Label;
        // Otherwise the next case would find the name taken and its file would become .bad.1.
        fs::remove(File() + ".bad");
    }
}

// A settings file is a few kilobytes: one over a megabyte is no settings file and goes
// aside as an unparsable one does, while one of a megabyte still reads.
TEST_F(RegistryTest, AFileOverAMegabyteIsKeptAsBad)
{
    std::string text = EmptyKeyFile + "\"MP3Path\"=\"/music/\"\r\n";
    // Fills up with comments, which the parser skips, so that size is the only thing being tested.
    // 1 << 20 is 1048576 bytes.
    while (text.size() < (1u << 20))
        text += "; a comment line\r\n";
    text.resize(1u << 20);
    // The cut may fall within a comment, so the last byte is made a line end and the size stays
    // exactly at the limit.
    text.back() = '\n';
    Store(text);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, false));
    EXPECT_EQ(reg.ReadString("MP3Path"), "/music/");
    EXPECT_EQ(TakeRegistryFileError(), "");

    // Two bytes over the limit, with content that would still parse.
    Store(text + "\r\n");
    EXPECT_FALSE(TRegistry().OpenKey(Key, false));
    // The size is refused as a whole, so the message gives a reason but no line number.
    EXPECT_EQ(TakeRegistryFileError(), "The settings file " + File() +
                                           " could not be read (File too large). It was "
                                           "kept as " +
                                           File() + ".bad and the default settings apply.");
    EXPECT_EQ(kt::ReadText(File() + ".bad"), text + "\r\n");
    ASSERT_TRUE(TRegistry().OpenKey(Key, true));
    // The new hive starts empty: MP3Path is not carried over from the file put aside.
    EXPECT_EQ(kt::ReadText(File()), EmptyKeyFile);
}

TEST_F(RegistryTest, AnOlderBadFileIsNotReplaced)
{
    // Lacks the REGEDIT4 header, so each of the three files is refused on its first line.
    Store("first\r\n");
    EXPECT_FALSE(TRegistry().OpenKey(Key, false));
    Store("second\r\n");
    EXPECT_FALSE(TRegistry().OpenKey(Key, false));
    Store("third\r\n");
    EXPECT_FALSE(TRegistry().OpenKey(Key, false));
    // The first file keeps the plain name, and later ones take the next free number instead of
    // overwriting it.
    EXPECT_EQ(kt::ReadText(File() + ".bad"), "first\r\n");
    EXPECT_EQ(kt::ReadText(File() + ".bad.1"), "second\r\n");
    EXPECT_EQ(kt::ReadText(File() + ".bad.2"), "third\r\n");
    // Without a hook the messages wait for the caller, one a line.
    const std::string messages = TakeRegistryFileError();
    // Three messages have two line breaks, as the break stands between them and not after the
    // last.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 2);
    // The blank after the name makes sure that the name ends there.
    EXPECT_NE(messages.find("kept as " + File() + ".bad.2 "), std::string::npos) << messages;
}

// The window takes the same messages with their fixed text apart from the data; taking
// them one way leaves nothing for the other.
TEST_F(RegistryTest, BadFileMessagesComeAlsoAsFixedTextsAndData)
{
    Store("first\r\n");
    EXPECT_FALSE(TRegistry().OpenKey(Key, false));
    Store("second\r\n");
    EXPECT_FALSE(TRegistry().OpenKey(Key, false));
    const std::vector<TErrorText> texts = TakeRegistryFileErrorTexts();
    ASSERT_EQ(texts.size(), 2u);
    // The arguments begin with the settings file and end with the name it was kept under, here
    // .bad.1 as .bad was taken by the first.
    EXPECT_EQ(texts[1].Args.front(), File());
    EXPECT_EQ(texts[1].Args.back(), File() + ".bad.1");
    // rfind with position 0 can match only at the very start, so this is a test of the beginning.
    EXPECT_EQ(FormatArgs(texts[1].Text, texts[1].Args)
                  .rfind("The settings file " + File() + " could not be read (line 1: ", 0),
              0u);
    EXPECT_EQ(TakeRegistryFileError(), "");
    // The same the other way round: taken as plain text first, the message is gone from the list
    // of texts.
    Store("third\r\n");
    EXPECT_FALSE(TRegistry().OpenKey(Key, false));
    EXPECT_NE(TakeRegistryFileError(), "");
    EXPECT_TRUE(TakeRegistryFileErrorTexts().empty());
}
