/*
 * Turns one row and column of the playlist into the text of that cell, some texts straight from
 * the entry and others through formatting helpers.
 */
#include "ui/ListViewData.h"

#include "model/MPEGAudio.h"
#include "model/PlaylistText.h"
#include "model/StatusText.h"
#include "model/text/TextUtils.h"
#include "platform/Locale.h"
#include "ui/ListColumns.h"

std::string ListViewData(const TMPEGAudioList &List, int Row, int Column)
{
    // Row counts from 0 and must be an entry the list holds; the position column shows it from 1,
    // so row 0 reads "1".
    const TMPEGAudio &item = *List.GetItem(Row);
    switch (Column) {
    case colPos: return std::to_string(Row + 1);
    case colArtist: return item.Info.Artist();
    case colTitle: return item.Info.Title();
    case colTime: return PlayingTimeText(item.Info.Duration, FormatSettings.TimeSeparator);
    case colBps: return item.FormatText("%BR%");
    case colLength: return FormatMegabytes(item.Info.FileLength, FormatSettings) + " MB";
    case colTags: return item.GetTagsText();
    case colFileName: return ShownEntryName(item);
    case colAlbumArtist: return ListExtraText(item, TListExtra::AlbumArtist);
    case colDisc: return ListExtraText(item, TListExtra::Disc);
    case colGenre: return ListExtraText(item, TListExtra::Genre);
    case colYear: return ListExtraText(item, TListExtra::Year);
    case colComposer: return ListExtraText(item, TListExtra::Composer);
    // colCover ends here as well: it has no text.
    default: return {};
    }
}
