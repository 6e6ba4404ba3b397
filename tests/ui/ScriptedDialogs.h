#pragma once

#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Dialogs.h"

// Dialogs that answer from a queue and record every call, for window tests. A call
// with no queued answer gets the cancel answer (No, Cancel, no file).
class TScriptedDialogs : public TDialogs {
public:
    struct TCall {
        std::string Kind;  // "Information", "Warning", "Error", "YesNo", "OkCancel", "YesNoCancel", "Open", "Save",
                           // "Folder", "Input", "CheckList"
        std::string Text;  // the message, or the title of a file dialog or folder browser
        TFileDialogOptions Options;
    };
    using TAnswer = std::variant<bool, std::vector<std::string>, std::string, TYesNoCancel, std::vector<bool>>;

    std::deque<TAnswer> Answers;
    std::vector<TCall> Calls;
    std::vector<std::vector<std::string>> CheckListItems;  // the rows of each check list, in order

    void Answer(TAnswer A) { Answers.push_back(std::move(A)); }
    // The calls of one kind, in order.
    std::vector<TCall> CallsOf(const std::string &Kind) const
    {
        std::vector<TCall> out;
        for (const TCall &c : Calls)
            if (c.Kind == Kind)
                out.push_back(c);
        return out;
    }
    // The texts of the message boxes (information, warning, error), in order.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const TCall &c : Calls)
            if (c.Kind == "Information" || c.Kind == "Warning" || c.Kind == "Error")
                out.push_back(c.Kind + ": " + c.Text);
        return out;
    }

    void Information(const std::string &Text) override { Calls.push_back({"Information", Text, {}}); }
    void Warning(const std::string &Text) override { Calls.push_back({"Warning", Text, {}}); }
    void Error(const std::string &Text) override { Calls.push_back({"Error", Text, {}}); }
    bool ConfirmYesNo(const std::string &Text) override
    {
        Calls.push_back({"YesNo", Text, {}});
        return Pop<bool>().value_or(false);
    }
    bool ConfirmOkCancel(const std::string &Text) override
    {
        Calls.push_back({"OkCancel", Text, {}});
        return Pop<bool>().value_or(false);
    }
    TYesNoCancel ConfirmYesNoCancel(const std::string &Text) override
    {
        Calls.push_back({"YesNoCancel", Text, {}});
        return Pop<TYesNoCancel>().value_or(TYesNoCancel::Cancel);
    }
    std::vector<std::string> OpenFiles(const TFileDialogOptions &Options) override
    {
        Calls.push_back({"Open", Options.Title, Options});
        return Pop<std::vector<std::string>>().value_or(std::vector<std::string>{});
    }
    std::optional<std::string> SaveFile(const TFileDialogOptions &Options) override
    {
        Calls.push_back({"Save", Options.Title, Options});
        return Pop<std::string>();
    }
    std::optional<std::string> BrowseFolder(const std::string &Title, const std::string &InitialDir) override
    {
        TFileDialogOptions o;
        o.Title = Title;
        o.InitialDir = InitialDir;
        Calls.push_back({"Folder", Title, o});
        return Pop<std::string>();
    }
    std::optional<std::string> InputBox(const std::string &Caption, const std::string &Prompt,
                                        const std::string &Default) override
    {
        TFileDialogOptions o;
        o.Title = Caption;
        o.InitialDir = Default;
        Calls.push_back({"Input", Prompt, o});
        return Pop<std::string>();
    }
    std::optional<std::vector<bool>> CheckList(const std::string &Caption, const std::string &Text,
                                               const std::vector<std::string> &Items) override
    {
        TFileDialogOptions o;
        o.Title = Caption;
        Calls.push_back({"CheckList", Text, o});
        CheckListItems.push_back(Items);
        return Pop<std::vector<bool>>();
    }

private:
    // The front answer when it has the asked type; an answer of another type is a test
    // mistake and stays queued so that the test sees it left over.
    template <class T> std::optional<T> Pop()
    {
        if (Answers.empty() || !std::holds_alternative<T>(Answers.front()))
            return std::nullopt;
        T v = std::get<T>(Answers.front());
        Answers.pop_front();
        return v;
    }
};
