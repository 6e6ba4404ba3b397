#include "tags/ListBrowser.h"

#include <QItemSelectionModel>

#include "model/batch/BatchTags.h"
#include "platform/Dialogs.h"
#include "platform/TextArgs.h"
#include "platform/Translation.h"

int FirstSelectedRow(const QItemSelectionModel &Selection)
{
    int first = -1;
    // The ranges need not be in row order, so all are compared: tops 7 and 3 give 3.
    for (const QItemSelectionRange &r : Selection.selection())
        if (first < 0 || r.top() < first)
            first = r.top();
    return first;
}

bool ConfirmTagWrite(TDialogs &Dialogs, const std::vector<std::string> &Files)
{
    const std::vector<std::string> beyond = TagWritesBeyondUndo(Files);
    return beyond.empty() ||
           Dialogs.ConfirmYesNo(FormatUtf8(TranslatedText("Batch", BeyondUndoQuestion), {JoinNames(beyond)}));
}
