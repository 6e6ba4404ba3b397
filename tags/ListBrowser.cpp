#include "tags/ListBrowser.h"

#include <QItemSelectionModel>

int FirstSelectedRow(const QItemSelectionModel &Selection)
{
    int first = -1;
    for (const QItemSelectionRange &r : Selection.selection())
        if (first < 0 || r.top() < first)
            first = r.top();
    return first;
}
