#pragma once

#include <optional>
#include <string>
#include <vector>

// The program's modal boxes and file dialogs. Commands call this interface only; the
// window passes the desktop's implementation (QtDialogs) and tests a scripted one.
// Filters are written as "Caption|pattern;pattern|Caption|pattern"; texts are UTF-8.
struct TFileDialogOptions {
    std::string Title;  // empty: the platform's own title
    std::string Filter;
    int FilterIndex = 1;  // 1-based, as the filter lists its captions
    std::string InitialDir;
    std::string DefaultExt;  // without the point
    bool MultiSelect = false;
    bool OverwritePrompt = false;
    // The first file chosen when the dialog was last confirmed; the caller keeps it up to date.
    // A Save dialog opens with it filled in.
    std::string FileName;
};

enum class TYesNoCancel { Yes, No, Cancel };

class TDialogs {
public:
    virtual ~TDialogs() = default;

    // An information box with "OK" for notices.
    virtual void Information(const std::string &Text) = 0;
    // A warning box with "OK" for a failed file or program operation.
    virtual void Warning(const std::string &Text) = 0;
    // The standard error box that shows an error no command caught.
    virtual void Error(const std::string &Text) = 0;
    virtual bool ConfirmYesNo(const std::string &Text) = 0;
    virtual bool ConfirmOkCancel(const std::string &Text) = 0;
    virtual TYesNoCancel ConfirmYesNoCancel(const std::string &Text) = 0;

    // The chosen files in the dialog's order; empty when cancelled.
    virtual std::vector<std::string> OpenFiles(const TFileDialogOptions &Options) = 0;
    virtual std::optional<std::string> SaveFile(const TFileDialogOptions &Options) = 0;
    virtual std::optional<std::string> BrowseFolder(const std::string &Title, const std::string &InitialDir) = 0;
    virtual std::optional<std::string> InputBox(const std::string &Caption, const std::string &Prompt,
                                                const std::string &Default) = 0;
    // Text above a list of Items, each with a check box, all ticked at first: for each item
    // whether it was ticked when the user pressed OK; nothing when cancelled.
    virtual std::optional<std::vector<bool>> CheckList(const std::string &Caption, const std::string &Text,
                                                       const std::vector<std::string> &Items) = 0;
};
