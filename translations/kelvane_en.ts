<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Batch</name>
    <message>
        <source>&quot;%1&quot; is not a folder</source>
        <translation>&quot;%1&quot; is not a folder</translation>
    </message>
    <message>
        <source>A part of the new name is empty or &quot;.&quot; or &quot;..&quot;</source>
        <translation>A part of the new name is empty or &quot;.&quot; or &quot;..&quot;</translation>
    </message>
    <message>
        <source>The name &quot;%1&quot; is longer than 255 bytes</source>
        <translation>The name &quot;%1&quot; is longer than 255 bytes</translation>
    </message>
    <message>
        <source>The new path is longer than 4,095 bytes</source>
        <translation>The new path is longer than 4,095 bytes</translation>
    </message>
    <message>
        <source>The file is no longer there</source>
        <translation>The file is no longer there</translation>
    </message>
    <message>
        <source>The same new name as %1</source>
        <translation>The same new name as %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; exists already</source>
        <translation>&quot;%1&quot; exists already</translation>
    </message>
    <message>
        <source>The new folder is on another file system; files are renamed, never copied</source>
        <translation>The new folder is on another file system; files are renamed, never copied</translation>
    </message>
    <message>
        <source>The name does not match the pattern</source>
        <translation>The name does not match the pattern</translation>
    </message>
    <message>
        <source>Track %1 does not fit: the tag holds 1 to 255</source>
        <translation>Track %1 does not fit: the tag holds 1 to 255</translation>
    </message>
    <message>
        <source>The ID3v2 tags of these files are larger than 1 MiB, too large to keep: writing them cannot be undone. Write them all the same?
%1</source>
        <translation>The ID3v2 tags of these files are larger than 1 MiB, too large to keep: writing them cannot be undone. Write them all the same?
%1</translation>
    </message>
</context>
<context>
    <name>Exception</name>
    <message>
        <source>Unable to read %1: %2</source>
        <translation>Unable to read %1: %2</translation>
    </message>
    <message>
        <source>List index out of bounds (%1)</source>
        <translation>List index out of bounds (%1)</translation>
    </message>
    <message>
        <source>TMPEGAudioList.Delete(): Index is out of bound</source>
        <translation>List index out of bounds</translation>
    </message>
    <message>
        <source>Unable to write %1: %2</source>
        <translation>Unable to write %1: %2</translation>
    </message>
    <message>
        <source>Unable to cut %1: %2</source>
        <translation>Unable to shorten %1: %2</translation>
    </message>
    <message>
        <source>Invalid argument to time encode</source>
        <translation>The time is out of range</translation>
    </message>
    <message>
        <source>TQtPrintCanvas.BeginDoc(): Unable to start printing on &quot;%1&quot;</source>
        <translation>Unable to start printing on &quot;%1&quot;</translation>
    </message>
    <message>
        <source>TQtPrintCanvas.NewPage(): Unable to start a new page</source>
        <translation>Unable to start a new page</translation>
    </message>
    <message>
        <source>TQtPrintCanvas.EndDoc(): Unable to finish printing</source>
        <translation>Unable to finish printing</translation>
    </message>
    <message>
        <source>Unable to create a folder in %1: %2</source>
        <translation>Unable to create a folder in %1: %2</translation>
    </message>
    <message>
        <source>Unable to read the link %1: %2</source>
        <translation>Unable to read the link %1: %2</translation>
    </message>
    <message>
        <source>Unable to create a file in %1: %2</source>
        <translation>Unable to create a file in %1: %2</translation>
    </message>
    <message>
        <source>Unable to replace %1: %2</source>
        <translation>Unable to replace %1: %2</translation>
    </message>
    <message>
        <source>Failed to get data for &apos;%1&apos;</source>
        <translation>The setting &apos;%1&apos; could not be read</translation>
    </message>
    <message>
        <source>Invalid data type for &apos;%1&apos;</source>
        <translation>The setting &apos;%1&apos; has the wrong type</translation>
    </message>
    <message>
        <source>Failed to set data for &apos;%1&apos;: no key is open</source>
        <translation>The setting &apos;%1&apos; could not be saved: no key is open</translation>
    </message>
    <message>
        <source>Failed to set data for &apos;%1&apos;: the name holds a line break</source>
        <translation>The setting &apos;%1&apos; could not be saved: the name holds a line break</translation>
    </message>
    <message>
        <source>Failed to set data for &apos;%1&apos;: %2</source>
        <translation>The setting &apos;%1&apos; could not be saved: %2</translation>
    </message>
    <message>
        <source>Filename must be specified</source>
        <translation>No file name was given</translation>
    </message>
    <message>
        <source>File doesn&apos;t exist: %1</source>
        <translation>The file does not exist: %1</translation>
    </message>
    <message>
        <source>Unable to open file: %1</source>
        <translation>Unable to open the file %1</translation>
    </message>
    <message>
        <source>The file is empty</source>
        <translation>The file is empty</translation>
    </message>
    <message>
        <source>Stream read error</source>
        <translation>The file could not be read</translation>
    </message>
    <message>
        <source>The settings file %1 could not be read (line %2: %3). It was kept as %4 and the default settings apply.</source>
        <translation>The settings file %1 could not be read (line %2: %3). It was kept as %4, and the default settings apply.</translation>
    </message>
    <message>
        <source>The settings file %1 could not be read (line %2: %3) and could not be renamed aside (%4). The default settings apply, and no settings are saved until it is moved.</source>
        <translation>The settings file %1 could not be read (line %2: %3) and could not be moved aside (%4). The default settings apply, and no settings are saved until the file is moved.</translation>
    </message>
    <message>
        <source>The template has an item without its closing &quot;%&quot;: %1</source>
        <translation>The template has an item without its closing &quot;%&quot;: %1</translation>
    </message>
    <message>
        <source>Nothing was renamed: %1 names conflict</source>
        <translation>Nothing was renamed: %1 names conflict</translation>
    </message>
    <message>
        <source>Nothing was renamed: these files are no longer there: %1</source>
        <translation>Nothing was renamed: these files are no longer there: %1</translation>
    </message>
    <message>
        <source>The pattern has an item without its closing &quot;%&quot;: %1</source>
        <translation>The pattern has an item without its closing &quot;%&quot;: %1</translation>
    </message>
    <message>
        <source>The pattern names an unknown field: %1</source>
        <translation>The pattern names an unknown field: %1</translation>
    </message>
    <message>
        <source>The pattern names a field twice: %1</source>
        <translation>The pattern names a field twice: %1</translation>
    </message>
    <message>
        <source>Two fields of the pattern need a text between them: %1</source>
        <translation>Two fields of the pattern need a text between them: %1</translation>
    </message>
    <message>
        <source>The pattern names no field: %1</source>
        <translation>The pattern names no field: %1</translation>
    </message>
    <message>
        <source>No tag was written: these files cannot be read: %1</source>
        <translation>No tag was written: these files cannot be read: %1</translation>
    </message>
    <message>
        <source>The settings file %1 could not be read (%2). It was kept as %3 and the default settings apply.</source>
        <translation>The settings file %1 could not be read (%2). It was kept as %3, and the default settings apply.</translation>
    </message>
    <message>
        <source>The settings file %1 could not be read (%2) and could not be renamed aside (%3). The default settings apply, and no settings are saved until it is moved.</source>
        <translation>The settings file %1 could not be read (%2) and could not be moved aside (%3). The default settings apply, and no settings are saved until the file is moved.</translation>
    </message>
    <message>
        <source>Unable to open %1: %2</source>
        <translation>Unable to open %1: %2</translation>
    </message>
    <message>
        <source>There is nothing to undo</source>
        <translation>There is nothing to undo</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be undone: these files changed since: %2</source>
        <translation>&quot;%1&quot; cannot be undone: these files changed since: %2</translation>
    </message>
    <message>
        <source>Unable to rename %1: %2</source>
        <translation>Unable to rename %1: %2</translation>
    </message>
    <message>
        <source>Unable to remove %1: %2</source>
        <translation>Unable to remove %1: %2</translation>
    </message>
    <message>
        <source>No spreadsheet program (LibreOffice Calc or xdg-open) is installed to show %1.</source>
        <translation>No spreadsheet program (LibreOffice Calc or xdg-open) is installed to show %1.</translation>
    </message>
    <message>
        <source>The spreadsheet program did not show %1 (%2).</source>
        <translation>The spreadsheet program did not show %1 (%2).</translation>
    </message>
    <message>
        <source>Unable to create the folder %1: %2</source>
        <translation>Unable to create the folder %1: %2</translation>
    </message>
    <message>
        <source>%1 changed while its tags were written; they were not written</source>
        <translation>%1 changed while its tags were written; they were not written</translation>
    </message>
    <message>
        <source>The ID3v2 tag of %1 grew too large to keep; the tags were not written</source>
        <translation>The ID3v2 tag of %1 grew too large to keep; the tags were not written</translation>
    </message>
    <message>
        <source>TMP3FileList.SaveToHTMFile(): Unable to save to %1: %2</source>
        <translation>Unable to save the page to %1: %2</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Version 2.0</source>
        <translation>Version 2.0</translation>
    </message>
    <message>
        <source>Builds playlists of MP3 files and edits their ID3v1 tags.</source>
        <translation>Builds playlists of MP3 files and edits their ID3v1 tags.</translation>
    </message>
    <message>
        <source>Free software under the MIT licence.</source>
        <translation>Free software under the MIT licence.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TBatchForm</name>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>New name</source>
        <translation>New name</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problem</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artist</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>Track</translation>
    </message>
    <message>
        <source>(unchanged)</source>
        <translation>(unchanged)</translation>
    </message>
    <message>
        <source>Rename Files</source>
        <translation>Rename Files</translation>
    </message>
    <message>
        <source>Tags from File Names</source>
        <translation>Tags from File Names</translation>
    </message>
    <message>
        <source>Number Tracks</source>
        <translation>Number Tracks</translation>
    </message>
    <message>
        <source>First number:</source>
        <translation>First number:</translation>
    </message>
    <message>
        <source>Start again in each folder</source>
        <translation>Start again in each folder</translation>
    </message>
    <message>
        <source>Template:</source>
        <translation>Template:</translation>
    </message>
    <message>
        <source>Pattern:</source>
        <translation>Pattern:</translation>
    </message>
    <message>
        <source>%T% title, %A% artist, %ALB% album, %Y% year, %CMNT% comment, %N% track, %*% any text</source>
        <translation>%T% title, %A% artist, %ALB% album, %Y% year, %CMNT% comment, %N% track, %*% any text</translation>
    </message>
    <message>
        <source>&quot;/&quot; makes a folder; the extension stays. %A,T% is the artist without the padding of %A%.</source>
        <translation>&quot;/&quot; makes a folder; the extension stays. %A,T% is the artist without the padding of %A%.</translation>
    </message>
    <message>
        <source>Put in place of &quot;/&quot;:</source>
        <translation>Put in place of &quot;/&quot;:</translation>
    </message>
    <message>
        <source>Replace the characters Windows refuses as well (&lt;&gt;:&quot;\|?*)</source>
        <translation>Replace the characters Windows refuses as well (&lt;&gt;:&quot;\|?*)</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Write Tags</source>
        <translation>Write Tags</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>%1 of %2 files cannot be renamed as shown; nothing is renamed until every problem is gone.</source>
        <translation>%1 of %2 files cannot be renamed as shown; nothing is renamed until every problem is gone.</translation>
    </message>
    <message>
        <source>%1 of %2 files get a new name.</source>
        <translation>%1 of %2 files get a new name.</translation>
    </message>
    <message>
        <source>Playlists saved with the old names are not changed.</source>
        <translation>Playlists saved with the old names are not changed.</translation>
    </message>
    <message>
        <source>%1 of %2 names match; the tags of the others stay as they are.</source>
        <translation>%1 of %2 names match; the tags of the others stay as they are.</translation>
    </message>
    <message>
        <source>%1 files get no number: the tag holds 1 to 255.</source>
        <translation>%1 files get no number: the tag holds 1 to 255.</translation>
    </message>
    <message>
        <source>%1 files get their track number.</source>
        <translation>%1 files get their track number.</translation>
    </message>
    <message>
        <source>Edit → Undo brings the old state back.</source>
        <translation>Edit → Undo brings the old state back.</translation>
    </message>
</context>
<context>
    <name>TEditTAG</name>
    <message>
        <source>Multiple File Edit TAG</source>
        <translation>Edit the Tags of Several Files</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Title:</translation>
    </message>
    <message>
        <source>Artist:</source>
        <translation>Artist:</translation>
    </message>
    <message>
        <source>Album:</source>
        <translation>Album:</translation>
    </message>
    <message>
        <source>Year:</source>
        <translation>Year:</translation>
    </message>
    <message>
        <source>Genre:</source>
        <translation>Genre:</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>Comment:</translation>
    </message>
    <message>
        <source>Apply to...</source>
        <translation>Apply to</translation>
    </message>
    <message>
        <source>All fields</source>
        <translation>All fields</translation>
    </message>
    <message>
        <source>Not empties</source>
        <translation>Filled-in fields only</translation>
    </message>
    <message>
        <source>Path (1°):</source>
        <translation>Path (first file):</translation>
    </message>
    <message>
        <source>Filename:</source>
        <translation>File name:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>More than one file selected</source>
        <translation>More than one file selected</translation>
    </message>
    <message>
        <source>Fill ID3v1 from ID3v2</source>
        <translation>Fill ID3v1 from ID3v2</translation>
    </message>
    <message>
        <source>Each selected file&apos;s ID3v1 tag gets the texts of its ID3v2 tag</source>
        <translation>Each selected file&apos;s ID3v1 tag gets the texts of its ID3v2 tag</translation>
    </message>
</context>
<context>
    <name>TFindForm</name>
    <message>
        <source>FindForm</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Find:</source>
        <translation>Find in file names:</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>Case Sensitive</source>
        <translation>Match case</translation>
    </message>
    <message>
        <source>No matches found for this string</source>
        <translation>No file name contains this text.</translation>
    </message>
    <message>
        <source>Part of a file name or folder</source>
        <translation>Part of a file name or folder</translation>
    </message>
    <message>
        <source>No other file name contains this text.</source>
        <translation>No other file name contains this text.</translation>
    </message>
</context>
<context>
    <name>THTMLTexts</name>
    <message>
        <source>Noname</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>Source: %1</source>
        <translation>Source: %1</translation>
    </message>
    <message>
        <source>Index</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>Album summary</source>
        <translation>Album total</translation>
    </message>
    <message>
        <source>Artist summary:</source>
        <translation>Artist total:</translation>
    </message>
    <message>
        <source>Artists: %1</source>
        <translation>Artists: %1</translation>
    </message>
    <message>
        <source>Titles: %1</source>
        <translation>Songs: %1</translation>
    </message>
    <message>
        <source>Time: %1</source>
        <translation>Time: %1</translation>
    </message>
    <message>
        <source>Bytes: %1</source>
        <translation>Bytes: %1</translation>
    </message>
    <message>
        <source>List by Kelvane</source>
        <translation>List made with Kelvane</translation>
    </message>
</context>
<context>
    <name>THelpForm</name>
    <message>
        <source>Kelvane Help</source>
        <translation>Kelvane Help</translation>
    </message>
    <message>
        <source>Kelvane keeps lists of MP3 files</source>
        <translation>Kelvane keeps lists of MP3 files</translation>
    </message>
    <message>
        <source>Each row is one file: its tag&apos;s artist and title, playing time, bit rate, size and path. Add files one by one, whole folder trees, or drop them on the window; open and save the list as a playlist; edit the tags; sort and shuffle the list; export it as an HTML page, print it, plan a cassette in a spreadsheet, and play it in the player.</source>
        <translation>Each row is one file: its tag&apos;s artist and title, playing time, bit rate, size and path. Add files one by one, whole folder trees, or drop them on the window; open and save the list as a playlist; edit the tags; sort and shuffle the list; export it as an HTML page, print it, plan a cassette in a spreadsheet, and play it in the player.</translation>
    </message>
    <message>
        <source>Muted rows are files without MPEG audio, or names where no file is; their tool tip says which.</source>
        <translation>Muted rows are files without MPEG audio, or names where no file is; their tool tip says which.</translation>
    </message>
    <message>
        <source>Main commands</source>
        <translation>Main commands</translation>
    </message>
    <message>
        <source>Double click a row to edit the tag of its file; Home and End go to the first and the last row; the right mouse button opens the row commands.</source>
        <translation>Double click a row to edit the tag of its file; Home and End go to the first and the last row; the right mouse button opens the row commands.</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>The settings (folders, the player, the sort keys, the window&apos;s place) are kept in %1. They are written when the window closes while Setup → Save Settings is ticked.</source>
        <translation>The settings (folders, the player, the sort keys, the window&apos;s place) are kept in %1. They are written when the window closes while Options → Save Settings on Exit is ticked.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>TListModel</name>
    <message>
        <source>Pos</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artist</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Bps</source>
        <translation>kbps</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>File Name &amp; Path</source>
        <translation>Path and file name</translation>
    </message>
    <message>
        <source>Not found: no file has this name.</source>
        <translation>Not found: no file has this name.</translation>
    </message>
    <message>
        <source>Cannot be read: the file could not be opened.</source>
        <translation>Cannot be read: the file could not be opened.</translation>
    </message>
    <message>
        <source>Not MPEG audio: no valid frame header in this file.</source>
        <translation>Not MPEG audio: no valid frame header in this file.</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
</context>
<context>
    <name>TMPEGAudio</name>
    <message>
        <source>Unknown</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>1.0</source>
        <translation>1.0</translation>
    </message>
    <message>
        <source>2.0</source>
        <translation>2.0</translation>
    </message>
    <message>
        <source>2.5</source>
        <translation>2.5</translation>
    </message>
    <message>
        <source>I</source>
        <translation>I</translation>
    </message>
    <message>
        <source>II</source>
        <translation>II</translation>
    </message>
    <message>
        <source>III</source>
        <translation>III</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Joint-Stereo</source>
        <translation>Joint stereo</translation>
    </message>
    <message>
        <source>Dual-Channel</source>
        <translation>Dual channel</translation>
    </message>
    <message>
        <source>Single-Channel</source>
        <translation>Mono</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Playlists (*.m3u, *.m3u8, *.pls, *.xspf)|*.m3u;*.M3U;*.m3u8;*.M3U8;*.pls;*.PLS;*.xspf;*.XSPF|All files (*.*)|*.*</source>
        <translation>Playlists (*.m3u, *.m3u8, *.pls, *.xspf)|*.m3u;*.M3U;*.m3u8;*.M3U8;*.pls;*.PLS;*.xspf;*.XSPF|All files (*.*)|*.*</translation>
    </message>
    <message>
        <source>M3U playlist (*.m3u)|*.m3u|M3U playlist in UTF-8 (*.m3u8)|*.m3u8|PLS playlist (*.pls)|*.pls|XSPF playlist (*.xspf)|*.xspf|Text file (*.TXT)|*.TXT|All files (*.*)|*.*</source>
        <translation>M3U playlist (*.m3u)|*.m3u|M3U playlist in UTF-8 (*.m3u8)|*.m3u8|PLS playlist (*.pls)|*.pls|XSPF playlist (*.xspf)|*.xspf|Text file (*.TXT)|*.TXT|All files (*.*)|*.*</translation>
    </message>
    <message>
        <source>Move First</source>
        <translation>Move to Top</translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation>Move Up</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>Move Down</translation>
    </message>
    <message>
        <source>Move Last</source>
        <translation>Move to Bottom</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Delete Items</source>
        <translation>Delete the selected rows</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <source>Duplicate Item</source>
        <translation>Duplicate the selected rows</translation>
    </message>
    <message>
        <source>Edit Tag</source>
        <translation>Edit Tag…</translation>
    </message>
    <message>
        <source>Organize Tape in Excel</source>
        <translation>Plan a Tape in the Spreadsheet</translation>
    </message>
    <message>
        <source>Organiza Tape in Excel</source>
        <translation>Plan a tape in the spreadsheet</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File…</translation>
    </message>
    <message>
        <source>Add file to list</source>
        <translation>Add files to the list</translation>
    </message>
    <message>
        <source>Directory</source>
        <translation>Folder…</translation>
    </message>
    <message>
        <source>Add files from directory</source>
        <translation>Add the MP3 files of a folder and its subfolders</translation>
    </message>
    <message>
        <source>New</source>
        <translation>New</translation>
    </message>
    <message>
        <source>New List</source>
        <translation>New list</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open…</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Save list</source>
        <translation>Save the list</translation>
    </message>
    <message>
        <source>Export List to HTML Format</source>
        <translation>Export List as HTML…</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Print…</translation>
    </message>
    <message>
        <source>Print List</source>
        <translation>Print the list</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>Invert Selection</source>
        <translation>Invert Selection</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>Delete All</translation>
    </message>
    <message>
        <source>Find String</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Sort by Artist</source>
        <translation>Sort by Artist</translation>
    </message>
    <message>
        <source>Sort by Title</source>
        <translation>Sort by Title</translation>
    </message>
    <message>
        <source>Sort by Path/FileName</source>
        <translation>Sort by Path and File Name</translation>
    </message>
    <message>
        <source>Adavanced Sort</source>
        <translation>Advanced Sort…</translation>
    </message>
    <message>
        <source>Randomized</source>
        <translation>Shuffle</translation>
    </message>
    <message>
        <source>Launch</source>
        <translation>Start Player</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>ContPlay</source>
        <translation>Continuous Play</translation>
    </message>
    <message>
        <source>RandPlay</source>
        <translation>Random Play</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Select &amp;All</translation>
    </message>
    <message>
        <source>&amp;Invert Selection</source>
        <translation>&amp;Invert Selection</translation>
    </message>
    <message>
        <source>&amp;Delete All</source>
        <translation>&amp;Delete All</translation>
    </message>
    <message>
        <source>&amp;Find String</source>
        <translation>&amp;Find…</translation>
    </message>
    <message>
        <source>Save Settings</source>
        <translation>Save Settings on Exit</translation>
    </message>
    <message>
        <source>Save tag not valid in list</source>
        <translation>Keep Files Without a Valid Header in Lists</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About…</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Find…</translation>
    </message>
    <message>
        <source>find song or title</source>
        <translation>Find a file in the list</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Settings…</translation>
    </message>
    <message>
        <source>&amp;Move</source>
        <translation>&amp;Move</translation>
    </message>
    <message>
        <source>ToolBar1</source>
        <translation>Tool bar</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>MP3 Files (*.MP3)|*.MP3;*.mp3|All Files (*.*)|*.*</source>
        <translation>MP3 files (*.MP3)|*.MP3;*.mp3|All files (*.*)|*.*</translation>
    </message>
    <message>
        <source>Path to MP3 files</source>
        <translation>Folder of MP3 files</translation>
    </message>
    <message>
        <source>Dropped file is not supported</source>
        <translation>Only MP3 files and M3U playlists can be dropped here.</translation>
    </message>
    <message>
        <source>If you drop more than one file, you must drop mp3 files only.</source>
        <translation>When you drop several files, drop MP3 files only.</translation>
    </message>
    <message>
        <source>It&apos;s not possible to move a block of rows</source>
        <translation>Only one row can be moved at a time.</translation>
    </message>
    <message>
        <source>It&apos;s just at Top of the List</source>
        <translation>The row is already at the top of the list.</translation>
    </message>
    <message>
        <source>It&apos;s just at the End of list</source>
        <translation>The row is already at the end of the list.</translation>
    </message>
    <message>
        <source>It&apos;s just at the End of List</source>
        <translation>The row is already at the end of the list.</translation>
    </message>
    <message>
        <source>Save as HTML file...</source>
        <translation>Save as HTML File</translation>
    </message>
    <message>
        <source>HTML files (*.HTML)|*.HTML|All files (*.*)|*.*</source>
        <translation>HTML pages (*.HTML)|*.HTML|All files (*.*)|*.*</translation>
    </message>
    <message>
        <source>Overwrite %1?</source>
        <translation>Replace %1?</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>HTML document title?</source>
        <translation>Title of the HTML page:</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Common source for all files?</source>
        <translation>Source of all the files (may be left empty):</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Add</translation>
    </message>
    <message>
        <source>&amp;Selected</source>
        <translation>&amp;Selected</translation>
    </message>
    <message>
        <source>A&amp;rrange List</source>
        <translation>A&amp;rrange</translation>
    </message>
    <message>
        <source>&amp;Player</source>
        <translation>&amp;Player</translation>
    </message>
    <message>
        <source>Se&amp;tup</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>&amp;?</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>Save changes to the list?</source>
        <translation>Save the changes to the list?</translation>
    </message>
    <message>
        <source>Entries missing or not MPEG audio files: %1. Keep them in the playlist? (No leaves them out.)</source>
        <translation>Entries missing or not MPEG audio files: %1. Keep them in the playlist? (No leaves them out.)</translation>
    </message>
    <message>
        <source>Save As…</source>
        <translation>Save As…</translation>
    </message>
    <message>
        <source>Find Moved Files…</source>
        <translation>Find Moved Files…</translation>
    </message>
    <message>
        <source>Look for the files of missing entries in a folder tree</source>
        <translation>Look for the files of missing entries in a folder tree</translation>
    </message>
    <message>
        <source>No entry of the list is missing.</source>
        <translation>No entry of the list is missing.</translation>
    </message>
    <message>
        <source>Find Moved Files</source>
        <translation>Find Moved Files</translation>
    </message>
    <message>
        <source>No file of the missing entries (%1) was found in %2.</source>
        <translation>No file of the missing entries (%1) was found in %2.</translation>
    </message>
    <message>
        <source>Found the files of %1 of the missing entries (%2). Relink the ticked entries:</source>
        <translation>Found the files of %1 of the missing entries (%2). Relink the ticked entries:</translation>
    </message>
    <message>
        <source>Plain M3U List (no #EXTM3U)</source>
        <translation>Plain M3U List (no #EXTM3U)</translation>
    </message>
    <message>
        <source>Paths Relative to the Playlist</source>
        <translation>Paths Relative to the Playlist</translation>
    </message>
    <message>
        <source>Full Paths</source>
        <translation>Full Paths</translation>
    </message>
    <message>
        <source>Relative Only Below the Playlist&apos;s Folder</source>
        <translation>Relative Only Below the Playlist&apos;s Folder</translation>
    </message>
    <message>
        <source>Playlist &amp;Files</source>
        <translation>Playlist &amp;Files</translation>
    </message>
    <message>
        <source>Renaming stopped after %1 of %2 files: %3</source>
        <translation>Renaming stopped after %1 of %2 files: %3</translation>
    </message>
    <message>
        <source>Writing the tags stopped after %1 of %2 files: %3</source>
        <translation>Writing the tags stopped after %1 of %2 files: %3</translation>
    </message>
    <message>
        <source>There is nothing to undo.</source>
        <translation>There is nothing to undo.</translation>
    </message>
    <message>
        <source>Rename Files…</source>
        <translation>Rename Files…</translation>
    </message>
    <message>
        <source>Rename the selected files from their tags</source>
        <translation>Rename the selected files from their tags</translation>
    </message>
    <message>
        <source>Tags from File Names…</source>
        <translation>Tags from File Names…</translation>
    </message>
    <message>
        <source>Fill the tags of the selected files from their names</source>
        <translation>Fill the tags of the selected files from their names</translation>
    </message>
    <message>
        <source>Number Tracks…</source>
        <translation>Number Tracks…</translation>
    </message>
    <message>
        <source>Number the selected files in list order</source>
        <translation>Number the selected files in list order</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Undo the last rename or tag write</source>
        <translation>Undo the last rename or tag write</translation>
    </message>
    <message>
        <source>%1

The workbook is at %2.
Save it somewhere else?</source>
        <translation>%1

The workbook is at %2.
Save it somewhere else?</translation>
    </message>
    <message>
        <source>Save the workbook as</source>
        <translation>Save the Workbook As</translation>
    </message>
    <message>
        <source>Workbooks (*.xlsx)|*.xlsx|All files (*.*)|*.*</source>
        <translation>Workbooks (*.xlsx)|*.xlsx|All files (*.*)|*.*</translation>
    </message>
    <message>
        <source>The workbook could not be saved as %1: %2</source>
        <translation>The workbook could not be saved as %1: %2</translation>
    </message>
    <message>
        <source>Unknown single-byte code page: %1</source>
        <translation>Unknown single-byte code page: %1</translation>
    </message>
    <message>
        <source>Error writing list to file: %1 (%2)</source>
        <translation>The list could not be written to %1: %2</translation>
    </message>
    <message>
        <source>No player program is set: name one in Setup, Settings.</source>
        <translation>No player program is set: name one in Setup → Settings.</translation>
    </message>
    <message>
        <source>The player %1 did not take the file %2: %3</source>
        <translation>The player %1 did not take the file %2: %3</translation>
    </message>
    <message>
        <source>TMain.LaunchExecute(): Unable to execute %1 from the PATH: %2</source>
        <translation>The player program %1 could not be started from the PATH: %2</translation>
    </message>
    <message>
        <source>TMain.LaunchExecute(): Unable to execute %1 in the folder %2: %3</source>
        <translation>The player program %1 could not be started from the folder %2: %3</translation>
    </message>
    <message>
        <source>TMain.LaunchExecute(): Unable to execute %1: %2</source>
        <translation>The player program %1 could not be started: %2</translation>
    </message>
    <message>
        <source>Not found, so not added:
%1</source>
        <translation>Not found, so not added:
%1</translation>
    </message>
    <message>
        <source>These files were written with ID3v2 tags too large to keep, and are left as they are: %1</source>
        <translation>These files were written with ID3v2 tags too large to keep, and are left as they are: %1</translation>
    </message>
    <message>
        <source>Analysis cache: %1</source>
        <translation>Analysis cache: %1</translation>
    </message>
</context>
<context>
    <name>TPrintLayout</name>
    <message>
        <source>MP3 List &quot;%1&quot;</source>
        <translation>MP3 list &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artist</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Bps</source>
        <translation>kbps</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Full Path Name</source>
        <translation>Path and file name</translation>
    </message>
    <message>
        <source>pag %1</source>
        <translation>page %1</translation>
    </message>
    <message>
        <source>MP3 List</source>
        <translation>MP3 list</translation>
    </message>
</context>
<context>
    <name>TReqPrint</name>
    <message>
        <source>ReqPrint</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Ordine di Stampa</source>
        <translation>Print order</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artist</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Bps</source>
        <translation>Bit rate</translation>
    </message>
    <message>
        <source>Dimension</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Full Path Name</source>
        <translation>Path and file name</translation>
    </message>
    <message>
        <source>List Number</source>
        <translation>List order</translation>
    </message>
    <message>
        <source>Impostazioni</source>
        <translation>Printer settings</translation>
    </message>
    <message>
        <source>Stampa</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TSetForm</name>
    <message>
        <source>SetForm</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>WinAmpPath</source>
        <translation>Folder of the player program</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ID3v1 only</source>
        <translation>ID3v1 only</translation>
    </message>
    <message>
        <source>ID3v2 where there is no ID3v1</source>
        <translation>ID3v2 where there is no ID3v1</translation>
    </message>
    <message>
        <source>ID3v2 first</source>
        <translation>ID3v2 first</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Keep ID3v2 in step</source>
        <translation>Keep ID3v2 in step</translation>
    </message>
    <message>
        <source>ID3v1 code page</source>
        <translation>ID3v1 code page</translation>
    </message>
    <message>
        <source>any MPRIS 2 player on the bus</source>
        <translation>any MPRIS 2 player on the bus</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Player</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>The folder %1 does not exist.</translation>
    </message>
    <message>
        <source>Audacious</source>
        <translation>Audacious</translation>
    </message>
    <message>
        <source>mpv</source>
        <translation>mpv</translation>
    </message>
    <message>
        <source>VLC</source>
        <translation>VLC</translation>
    </message>
    <message>
        <source>Strawberry</source>
        <translation>Strawberry</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>%1 (the player&apos;s own)</source>
        <translation>%1 (the player&apos;s own)</translation>
    </message>
    <message>
        <source>(the program to start)</source>
        <translation>(the program to start)</translation>
    </message>
</context>
<context>
    <name>TSinTagEd</name>
    <message>
        <source>Not in the tag&apos;s character set, written as &quot;?&quot;: %1</source>
        <translation>Not in the tag&apos;s character set, written as &quot;?&quot;: %1</translation>
    </message>
    <message>
        <source>Single File TAG Editor</source>
        <translation>Tag Editor</translation>
    </message>
    <message>
        <source>File Name and path</source>
        <translation>Path and file name</translation>
    </message>
    <message>
        <source>Artist::</source>
        <translation>Artist:</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Title:</translation>
    </message>
    <message>
        <source>Album:</source>
        <translation>Album:</translation>
    </message>
    <message>
        <source>Year:</source>
        <translation>Year:</translation>
    </message>
    <message>
        <source>Genre:</source>
        <translation>Genre:</translation>
    </message>
    <message>
        <source>Track:</source>
        <translation>Track:</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>Comment:</translation>
    </message>
    <message>
        <source>Editable Information</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Click to Obtain Other Information</source>
        <translation>Show More Information</translation>
    </message>
    <message>
        <source>Internal File Information</source>
        <translation>File information</translation>
    </message>
    <message>
        <source>Macro definition:</source>
        <translation>Template:</translation>
    </message>
    <message>
        <source>Converted macro:</source>
        <translation>Result:</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>&amp;Apply</translation>
    </message>
    <message>
        <source>Apply modifi to TAG</source>
        <translation>Apply changes to the tag</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Ignore Modify</source>
        <translation>Close without applying the changes</translation>
    </message>
    <message>
        <source>&amp;Reload</source>
        <translation>&amp;Reload</translation>
    </message>
    <message>
        <source>Reload TAG</source>
        <translation>Read the tag again</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Remove TAG</source>
        <translation>Remove the tag from the file</translation>
    </message>
    <message>
        <source>Prior</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>Move Prior File</source>
        <translation>Go to the previous file in the list</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Move next file</source>
        <translation>Go to the next file in the list</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Length: %1 (%2MB)</source>
        <translation>Size: %1 bytes (%2 MB)</translation>
    </message>
    <message>
        <source>Duration: %1 (%2 sec)</source>
        <translation>Duration: %1 (%2 s)</translation>
    </message>
    <message>
        <source>Sample rate: %1Hz</source>
        <translation>Sample rate: %1 Hz</translation>
    </message>
    <message>
        <source>Bit rate: %1kbps</source>
        <translation>Bit rate: %1 kbit/s</translation>
    </message>
    <message>
        <source>Mode: %1</source>
        <translation>Mode: %1</translation>
    </message>
    <message>
        <source>Copyrighted: %1</source>
        <translation>Copyrighted: %1</translation>
    </message>
    <message>
        <source>Original: %1</source>
        <translation>Original: %1</translation>
    </message>
    <message>
        <source>ErrorProtection: %1</source>
        <translation>Error protection: %1</translation>
    </message>
    <message>
        <source>Modified: %1</source>
        <translation>Modified: %1</translation>
    </message>
    <message>
        <source>Valid: %1</source>
        <translation>Valid: %1</translation>
    </message>
    <message>
        <source>Error writing tag to file: %1</source>
        <translation>The tag could not be written to %1</translation>
    </message>
    <message>
        <source>Are you sure you want to remove tag from this file?</source>
        <translation>Remove the tag from this file?</translation>
    </message>
    <message>
        <source>Error removing tag to file: %1</source>
        <translation>The tag could not be removed from %1</translation>
    </message>
    <message>
        <source>This is First File in the List</source>
        <translation>This is the first file in the list.</translation>
    </message>
    <message>
        <source>This is Last File in the List</source>
        <translation>This is the last file in the list.</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>MPEG version: %1</translation>
    </message>
    <message>
        <source>Layer: %1</source>
        <translation>Layer: %1</translation>
    </message>
    <message>
        <source>Volume: %1</source>
        <translation>Volume label: %1</translation>
    </message>
    <message>
        <source>Padding: %1</source>
        <translation>Padding: %1</translation>
    </message>
    <message>
        <source>Selected: %1</source>
        <translation>Selected: %1</translation>
    </message>
    <message>
        <source>FirstValidHeader: %1</source>
        <translation>First valid header at byte: %1</translation>
    </message>
    <message>
        <source>Frame size: %1</source>
        <translation>Frame size: %1 bytes</translation>
    </message>
    <message>
        <source>ID3v1 Tag</source>
        <translation>ID3v1 Tag</translation>
    </message>
    <message>
        <source>Copy to ID3v1</source>
        <translation>Copy to ID3v1</translation>
    </message>
    <message>
        <source>Copy these fields into the ID3v1 fields, cut to what ID3v1 holds</source>
        <translation>Copy these fields into the ID3v1 fields, cut to what ID3v1 holds</translation>
    </message>
    <message>
        <source>Copy from ID3v1</source>
        <translation>Copy from ID3v1</translation>
    </message>
    <message>
        <source>Copy the ID3v1 fields into these fields</source>
        <translation>Copy the ID3v1 fields into these fields</translation>
    </message>
    <message>
        <source>ID3v2 Tag</source>
        <translation>ID3v2 Tag</translation>
    </message>
    <message>
        <source>ID3v2.%1 Tag</source>
        <translation>ID3v2.%1 Tag</translation>
    </message>
    <message>
        <source>No ID3v2 Tag</source>
        <translation>No ID3v2 Tag</translation>
    </message>
    <message>
        <source>Cut to the %1 bytes ID3v1 holds in %2; ID3v2 has: %3</source>
        <translation>Cut to the %1 bytes ID3v1 holds in %2; ID3v2 has: %3</translation>
    </message>
    <message>
        <source>ID3v1 has no genre &quot;%1&quot;</source>
        <translation>ID3v1 has no genre &quot;%1&quot;</translation>
    </message>
    <message>
        <source>ID3v1 holds no track above 255; ID3v2 has: %1</source>
        <translation>ID3v1 holds no track above 255; ID3v2 has: %1</translation>
    </message>
</context>
<context>
    <name>TSortForm</name>
    <message>
        <source>Advanced Sort</source>
        <translation>Advanced Sort</translation>
    </message>
    <message>
        <source>Index For Sort</source>
        <translation>Sort keys</translation>
    </message>
    <message>
        <source>First</source>
        <translation>First</translation>
    </message>
    <message>
        <source>Second</source>
        <translation>Second</translation>
    </message>
    <message>
        <source>Tird</source>
        <translation>Third</translation>
    </message>
    <message>
        <source>Order for Sort</source>
        <translation>Order</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>Ascending</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>Descending</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artist</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Genre</source>
        <translation>Genre</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>FileLength</source>
        <translation>File size</translation>
    </message>
</context>
<context>
    <name>TStatusWords</name>
    <message>
        <source>%1 files</source>
        <translation>%1 files</translation>
    </message>
    <message>
        <source>%1 selected</source>
        <translation>%1 selected</translation>
    </message>
    <message>
        <source>Time %1   Dimension %2 MB</source>
        <translation>Time %1   Size %2 MB</translation>
    </message>
</context>
<context>
    <name>TTapeTexts</name>
    <message>
        <source>It&apos;s possible organize only 24 sound any time</source>
        <translation>At most 24 songs can be laid out at a time</translation>
    </message>
    <message>
        <source>Titolo</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Artista</source>
        <translation>Artist</translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Lato A</source>
        <translation>Side A</translation>
    </message>
    <message>
        <source>Lato B</source>
        <translation>Side B</translation>
    </message>
    <message>
        <source>totale</source>
        <translation>total</translation>
    </message>
    <message>
        <source>Tape Organizer by the Kelvane developers</source>
        <translation>Tape Organizer by the Kelvane developers</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Keeps lists of MP3 files and edits their tags.</source>
        <translation>Keeps lists of MP3 files and edits their tags.</translation>
    </message>
    <message>
        <source>MP3 files and folders to add (folders with their subfolders), or one playlist to open.</source>
        <translation>MP3 files and folders to add (folders with their subfolders), or one playlist to open.</translation>
    </message>
</context>
</TS>
