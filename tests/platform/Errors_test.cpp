/*
 * Checks how an action, a path and an error code become one message. FileError gives an exception
 * that carries the finished text, the code, the fixed text and the arguments. FileErrorText gives
 * only the fixed text and the arguments, and FormatArgs must join them to the same sentence.
 */
#include "platform/Errors.h"

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "platform/TextArgs.h"

namespace {

// One shape for every file error: what failed, on what, the system's reason; the fixed
// text stays apart from its data, so the window can translate it.
TEST(FileError, SaysWhatFailedOnWhatAndWhy)
{
    // The code is mostly an errno, but ENotRegularFile shares the same int and has a reason text
    // of its own.
    struct Case {
        TFileAction Action;
        int Code;
        const char *Expected;
    } const cases[] = {
        {TFileAction::Open, ENOENT, "Unable to open /m/a.mp3: No such file or directory"},
        {TFileAction::Read, EIO, "Unable to read /m/a.mp3: Input/output error"},
        {TFileAction::Write, ENOSPC, "Unable to write /m/a.mp3: No space left on device"},
        {TFileAction::Write, ENotRegularFile, "Unable to write /m/a.mp3: not a regular file"},
        {TFileAction::Cut, EROFS, "Unable to cut /m/a.mp3: Read-only file system"},
        {TFileAction::Replace, EXDEV, "Unable to replace /m/a.mp3: Invalid cross-device link"},
        {TFileAction::ReadLink, EACCES, "Unable to read the link /m/a.mp3: Permission denied"},
        {TFileAction::CreateFolder, EEXIST, "Unable to create the folder /m/a.mp3: File exists"},
        {TFileAction::CreateFileIn, EACCES, "Unable to create a file in /m/a.mp3: Permission denied"},
        {TFileAction::CreateFolderIn, EACCES, "Unable to create a folder in /m/a.mp3: Permission denied"},
    };
    for (const Case &c : cases) {
        const EInOutError e = FileError(c.Action, "/m/a.mp3", c.Code);
        EXPECT_EQ(std::string(e.what()), c.Expected);
        // The number survives beside the text, so a caller can branch on the cause without parsing
        // the message.
        EXPECT_EQ(e.ErrorCode, c.Code);
        // This is an assertion because the next line formats the pointer.
        ASSERT_NE(e.FixedText(), nullptr);
        EXPECT_EQ(FormatArgs(e.FixedText(), e.Args()), c.Expected);
        // The path comes first among the arguments, before the reason.
        EXPECT_EQ(e.Args().front(), "/m/a.mp3");
    }
    // A library's own reason takes the errno's place.
    const TErrorText text = FileErrorText(TFileAction::Write, "/t/p.xlsx", "error creating output xlsx file");
    EXPECT_EQ(FormatArgs(text.Text, text.Args), "Unable to write /t/p.xlsx: error creating output xlsx file");
}

}  // namespace
