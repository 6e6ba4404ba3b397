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
    <message>
        <source>The template names an unknown item: %1</source>
        <translation>The template names an unknown item: %1</translation>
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
        <source>%1 is being written by another program; its tags were not written</source>
        <translation>%1 is being written by another program; its tags were not written</translation>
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
    <message>
        <source>&quot;%1&quot; cannot be undone: its record %2 is damaged</source>
        <translation>&quot;%1&quot; cannot be undone: its record %2 is damaged</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be undone: its record names %2, which is not a full path without &quot;.&quot; or &quot;..&quot; parts</source>
        <translation>&quot;%1&quot; cannot be undone: its record names %2, which is not a full path without &quot;.&quot; or &quot;..&quot; parts</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be undone: its record names the folder %2, which is not below a folder of the operation</source>
        <translation>&quot;%1&quot; cannot be undone: its record names the folder %2, which is not below a folder of the operation</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be undone: its record does not say which file %2 is</source>
        <translation>&quot;%1&quot; cannot be undone: its record does not say which file %2 is</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be undone: its record renames %2 into another folder than its own or one below</source>
        <translation>&quot;%1&quot; cannot be undone: its record renames %2 into another folder than its own or one below</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be undone: its record renames two files from or to %2</source>
        <translation>&quot;%1&quot; cannot be undone: its record renames two files from or to %2</translation>
    </message>
    <message>
        <source>The newest operation of the journal cannot be read: its record %1 is damaged. Nothing was undone, and no older operation is undone until the record is dropped</source>
        <translation>The newest operation of the journal cannot be read: its record %1 is damaged. Nothing was undone, and no older operation is undone until the record is dropped</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be undone: the folder of %2 cannot be opened as it was: %3</source>
        <translation>&quot;%1&quot; cannot be undone: the folder of %2 cannot be opened as it was: %3</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be done again</source>
        <translation>&quot;%1&quot; cannot be done again</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be done again: these files changed since it was undone: %2</source>
        <translation>&quot;%1&quot; cannot be done again: these files changed since it was undone: %2</translation>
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
    <message>
        <source>Keep the total the tag holds</source>
        <translation>Keep the total the tag holds</translation>
    </message>
    <message>
        <source>The number of files numbered</source>
        <translation>The number of files numbered</translation>
    </message>
    <message>
        <source>No total</source>
        <translation>No total</translation>
    </message>
    <message>
        <source>An ID3v2 track can say how many tracks there are, as &quot;3/12&quot;</source>
        <translation>An ID3v2 track can say how many tracks there are, as &quot;3/12&quot;</translation>
    </message>
    <message>
        <source>Total of tracks (ID3v2):</source>
        <translation>Total of tracks (ID3v2):</translation>
    </message>
    <message>
        <source>The same new name as row %1 (%2)</source>
        <translation>The same new name as row %1 (%2)</translation>
    </message>
</context>
<context>
    <name>TCoverPanel</name>
    <message>
        <source>Cover</source>
        <translation>Cover</translation>
    </message>
    <message>
        <source>Drop a JPEG or PNG image here to replace the cover</source>
        <translation>Drop a JPEG or PNG image here to replace the cover</translation>
    </message>
    <message>
        <source>The type a new picture is written as</source>
        <translation>The type a new picture is written as</translation>
    </message>
    <message>
        <source>Replace...</source>
        <translation>Replace...</translation>
    </message>
    <message>
        <source>Replace the cover by an image file</source>
        <translation>Replace the cover by an image file</translation>
    </message>
    <message>
        <source>Extract...</source>
        <translation>Extract...</translation>
    </message>
    <message>
        <source>Save the cover to a file</source>
        <translation>Save the cover to a file</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Remove the cover from the tag</source>
        <translation>Remove the cover from the tag</translation>
    </message>
    <message>
        <source>(cannot be shown)</source>
        <translation>(cannot be shown)</translation>
    </message>
    <message>
        <source>%1
%2 x %3 pixels
%4 bytes</source>
        <translation>%1
%2 x %3 pixels
%4 bytes</translation>
    </message>
    <message>
        <source>%1, %2, %3 bytes</source>
        <translation>%1, %2, %3 bytes</translation>
    </message>
    <message>
        <source>(new, written by Apply)</source>
        <translation>(new, written by Apply)</translation>
    </message>
    <message>
        <source>(removed by Apply)</source>
        <translation>(removed by Apply)</translation>
    </message>
    <message>
        <source>No cover</source>
        <translation>No cover</translation>
    </message>
    <message>
        <source>Replace the cover</source>
        <translation>Replace the cover</translation>
    </message>
    <message>
        <source>Images (*.jpg;*.jpeg;*.png)|*.jpg;*.jpeg;*.png;*.JPG;*.JPEG;*.PNG|All files|*</source>
        <translation>Images (*.jpg;*.jpeg;*.png)|*.jpg;*.jpeg;*.png;*.JPG;*.JPEG;*.PNG|All files|*</translation>
    </message>
    <message>
        <source>Extract the cover</source>
        <translation>Extract the cover</translation>
    </message>
    <message>
        <source>PNG image (*.png)|*.png</source>
        <translation>PNG image (*.png)|*.png</translation>
    </message>
    <message>
        <source>JPEG image (*.jpg)|*.jpg</source>
        <translation>JPEG image (*.jpg)|*.jpg</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Cannot write %1: %2</translation>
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
    <message>
        <source>One title for many files is rarely wanted: edit each file&apos;s title on its own (Edit Tag on one row)</source>
        <translation>One title for many files is rarely wanted: edit each file&apos;s title on its own (Edit Tag on one row)</translation>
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
        <source>Genre</source>
        <translation>Genre</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>One of the ID3v1 genres, or any text for the ID3v2 tag</source>
        <translation>One of the ID3v1 genres, or any text for the ID3v2 tag</translation>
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
    <name>TFramesPanel</name>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>User text (TXXX)...</source>
        <translation>User text (TXXX)...</translation>
    </message>
    <message>
        <source>Add Frame</source>
        <translation>Add Frame</translation>
    </message>
    <message>
        <source>Add the frame chosen beside to the tag</source>
        <translation>Add the frame chosen beside to the tag</translation>
    </message>
    <message>
        <source>Remove Frame</source>
        <translation>Remove Frame</translation>
    </message>
    <message>
        <source>Remove the selected frame from the tag</source>
        <translation>Remove the selected frame from the tag</translation>
    </message>
    <message>
        <source>%1 picture, %2, %3 bytes</source>
        <translation>%1 picture, %2, %3 bytes</translation>
    </message>
    <message>
        <source>rating %1 of 255, played %2 times, by %3</source>
        <translation>rating %1 of 255, played %2 times, by %3</translation>
    </message>
    <message>
        <source>played %1 times</source>
        <translation>played %1 times</translation>
    </message>
    <message>
        <source>%1 bytes, kept as they are</source>
        <translation>%1 bytes, kept as they are</translation>
    </message>
    <message>
        <source>Description of the user text (TXXX):</source>
        <translation>Description of the user text (TXXX):</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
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
    <message>
        <source>(no artist)</source>
        <translation>(no artist)</translation>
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
    <message>
        <source>Commands</source>
        <translation>Commands</translation>
    </message>
    <message>
        <source>Double click a row, or press Enter on it, to edit the tag of its file; Home and End go to the first and the last row; the right mouse button, Shift+F10 or the Menu key opens the row commands; a click on a column&apos;s caption sorts by that column, a second click the other way round. Alt and the underlined letter opens a menu or chooses its item.</source>
        <translation>Double click a row, or press Enter on it, to edit the tag of its file; Home and End go to the first and the last row; the right mouse button, Shift+F10 or the Menu key opens the row commands; a click on a column&apos;s caption sorts by that column, a second click the other way round. Alt and the underlined letter opens a menu or chooses its item.</translation>
    </message>
</context>
<context>
    <name>TId3v2Frame</name>
    <message>
        <source>Grouping</source>
        <translation>Grouping</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Subtitle</source>
        <translation>Subtitle</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artist</translation>
    </message>
    <message>
        <source>Album artist</source>
        <translation>Album artist</translation>
    </message>
    <message>
        <source>Conductor</source>
        <translation>Conductor</translation>
    </message>
    <message>
        <source>Remixed by</source>
        <translation>Remixed by</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>Track</translation>
    </message>
    <message>
        <source>Disc</source>
        <translation>Disc</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>Recording date</source>
        <translation>Recording date</translation>
    </message>
    <message>
        <source>Release date</source>
        <translation>Release date</translation>
    </message>
    <message>
        <source>Original release date</source>
        <translation>Original release date</translation>
    </message>
    <message>
        <source>Original release year</source>
        <translation>Original release year</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Genre</source>
        <translation>Genre</translation>
    </message>
    <message>
        <source>Composer</source>
        <translation>Composer</translation>
    </message>
    <message>
        <source>Lyricist</source>
        <translation>Lyricist</translation>
    </message>
    <message>
        <source>BPM</source>
        <translation>BPM</translation>
    </message>
    <message>
        <source>Initial key</source>
        <translation>Initial key</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Length (ms)</source>
        <translation>Length (ms)</translation>
    </message>
    <message>
        <source>Media type</source>
        <translation>Media type</translation>
    </message>
    <message>
        <source>Mood</source>
        <translation>Mood</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>Publisher</source>
        <translation>Publisher</translation>
    </message>
    <message>
        <source>Encoded by</source>
        <translation>Encoded by</translation>
    </message>
    <message>
        <source>Encoder settings</source>
        <translation>Encoder settings</translation>
    </message>
    <message>
        <source>ISRC</source>
        <translation>ISRC</translation>
    </message>
    <message>
        <source>Original album</source>
        <translation>Original album</translation>
    </message>
    <message>
        <source>Original artist</source>
        <translation>Original artist</translation>
    </message>
    <message>
        <source>Original lyricist</source>
        <translation>Original lyricist</translation>
    </message>
    <message>
        <source>Original file name</source>
        <translation>Original file name</translation>
    </message>
    <message>
        <source>Album sort order</source>
        <translation>Album sort order</translation>
    </message>
    <message>
        <source>Artist sort order</source>
        <translation>Artist sort order</translation>
    </message>
    <message>
        <source>Title sort order</source>
        <translation>Title sort order</translation>
    </message>
    <message>
        <source>Album artist sort order</source>
        <translation>Album artist sort order</translation>
    </message>
    <message>
        <source>Composer sort order</source>
        <translation>Composer sort order</translation>
    </message>
    <message>
        <source>Compilation</source>
        <translation>Compilation</translation>
    </message>
    <message>
        <source>Disc subtitle</source>
        <translation>Disc subtitle</translation>
    </message>
    <message>
        <source>Involved people</source>
        <translation>Involved people</translation>
    </message>
    <message>
        <source>Musicians</source>
        <translation>Musicians</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Lyrics</source>
        <translation>Lyrics</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>Rating</source>
        <translation>Rating</translation>
    </message>
    <message>
        <source>Play count</source>
        <translation>Play count</translation>
    </message>
    <message>
        <source>Artist&apos;s web page</source>
        <translation>Artist&apos;s web page</translation>
    </message>
    <message>
        <source>File&apos;s web page</source>
        <translation>File&apos;s web page</translation>
    </message>
    <message>
        <source>Source&apos;s web page</source>
        <translation>Source&apos;s web page</translation>
    </message>
    <message>
        <source>Shop&apos;s web page</source>
        <translation>Shop&apos;s web page</translation>
    </message>
    <message>
        <source>Copyright&apos;s web page</source>
        <translation>Copyright&apos;s web page</translation>
    </message>
    <message>
        <source>Publisher&apos;s web page</source>
        <translation>Publisher&apos;s web page</translation>
    </message>
    <message>
        <source>Radio station&apos;s web page</source>
        <translation>Radio station&apos;s web page</translation>
    </message>
    <message>
        <source>Payment</source>
        <translation>Payment</translation>
    </message>
    <message>
        <source>Web page</source>
        <translation>Web page</translation>
    </message>
    <message>
        <source>Unique file identifier</source>
        <translation>Unique file identifier</translation>
    </message>
    <message>
        <source>Private data</source>
        <translation>Private data</translation>
    </message>
    <message>
        <source>Embedded object</source>
        <translation>Embedded object</translation>
    </message>
    <message>
        <source>User text</source>
        <translation>User text</translation>
    </message>
    <message>
        <source>ReplayGain track gain</source>
        <translation>ReplayGain track gain</translation>
    </message>
    <message>
        <source>ReplayGain track peak</source>
        <translation>ReplayGain track peak</translation>
    </message>
    <message>
        <source>ReplayGain album gain</source>
        <translation>ReplayGain album gain</translation>
    </message>
    <message>
        <source>ReplayGain album peak</source>
        <translation>ReplayGain album peak</translation>
    </message>
    <message>
        <source>MusicBrainz album ID</source>
        <translation>MusicBrainz album ID</translation>
    </message>
    <message>
        <source>MusicBrainz artist ID</source>
        <translation>MusicBrainz artist ID</translation>
    </message>
    <message>
        <source>MusicBrainz album artist ID</source>
        <translation>MusicBrainz album artist ID</translation>
    </message>
    <message>
        <source>Barcode</source>
        <translation>Barcode</translation>
    </message>
    <message>
        <source>Catalogue number</source>
        <translation>Catalogue number</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>File icon</source>
        <translation>File icon</translation>
    </message>
    <message>
        <source>Other file icon</source>
        <translation>Other file icon</translation>
    </message>
    <message>
        <source>Front cover</source>
        <translation>Front cover</translation>
    </message>
    <message>
        <source>Back cover</source>
        <translation>Back cover</translation>
    </message>
    <message>
        <source>Leaflet page</source>
        <translation>Leaflet page</translation>
    </message>
    <message>
        <source>Media</source>
        <translation>Media</translation>
    </message>
    <message>
        <source>Lead artist</source>
        <translation>Lead artist</translation>
    </message>
    <message>
        <source>Band</source>
        <translation>Band</translation>
    </message>
    <message>
        <source>Recording location</source>
        <translation>Recording location</translation>
    </message>
    <message>
        <source>During recording</source>
        <translation>During recording</translation>
    </message>
    <message>
        <source>During performance</source>
        <translation>During performance</translation>
    </message>
    <message>
        <source>Video capture</source>
        <translation>Video capture</translation>
    </message>
    <message>
        <source>A bright coloured fish</source>
        <translation>A bright coloured fish</translation>
    </message>
    <message>
        <source>Illustration</source>
        <translation>Illustration</translation>
    </message>
    <message>
        <source>Band logo</source>
        <translation>Band logo</translation>
    </message>
    <message>
        <source>Publisher logo</source>
        <translation>Publisher logo</translation>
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
        <translation>kbit/s</translation>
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
    <message>
        <source>Cover Thumbnails</source>
        <translation>Cover Thumbnails</translation>
    </message>
    <message>
        <source>A Mark Only</source>
        <translation>A Mark Only</translation>
    </message>
    <message>
        <source>%1 Pixels High</source>
        <translation>%1 Pixels High</translation>
    </message>
    <message>
        <source>Album Artist</source>
        <translation>Album Artist</translation>
    </message>
    <message>
        <source>Disc</source>
        <translation>Disc</translation>
    </message>
    <message>
        <source>Genre</source>
        <translation>Genre</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>Composer</source>
        <translation>Composer</translation>
    </message>
    <message>
        <source>Cover</source>
        <translation>Cover</translation>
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
        <translation>Move to &amp;Top</translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation>Move &amp;Up</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>Move Do&amp;wn</translation>
    </message>
    <message>
        <source>Move Last</source>
        <translation>Move to &amp;Bottom</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>Delete Items</source>
        <translation>Delete the selected rows</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Dup&amp;licate</translation>
    </message>
    <message>
        <source>Duplicate Item</source>
        <translation>Duplicate the selected rows</translation>
    </message>
    <message>
        <source>Edit Tag</source>
        <translation>&amp;Edit Tag…</translation>
    </message>
    <message>
        <source>Organize Tape in Excel</source>
        <translation>&amp;Plan a Tape in the Spreadsheet</translation>
    </message>
    <message>
        <source>Organiza Tape in Excel</source>
        <translation>Plan a tape in the spreadsheet</translation>
    </message>
    <message>
        <source>File</source>
        <translation>&amp;File…</translation>
    </message>
    <message>
        <source>Add file to list</source>
        <translation>Add files to the list</translation>
    </message>
    <message>
        <source>Directory</source>
        <translation>F&amp;older…</translation>
    </message>
    <message>
        <source>Add files from directory</source>
        <translation>Add the MP3 files of a folder and its subfolders</translation>
    </message>
    <message>
        <source>New</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>New List</source>
        <translation>New list</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>&amp;Open…</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>Save list</source>
        <translation>Save the list</translation>
    </message>
    <message>
        <source>Export List to HTML Format</source>
        <translation>Export List as &amp;HTML…</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>&amp;Print…</translation>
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
        <translation>&amp;Invert Selection</translation>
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
        <translation>&amp;Refresh</translation>
    </message>
    <message>
        <source>Sort by Artist</source>
        <translation>Sort by &amp;Artist</translation>
    </message>
    <message>
        <source>Sort by Title</source>
        <translation>Sort by &amp;Title</translation>
    </message>
    <message>
        <source>Sort by Path/FileName</source>
        <translation>Sort by &amp;Path and File Name</translation>
    </message>
    <message>
        <source>Adavanced Sort</source>
        <translation>Ad&amp;vanced Sort…</translation>
    </message>
    <message>
        <source>Randomized</source>
        <translation>&amp;Shuffle</translation>
    </message>
    <message>
        <source>Launch</source>
        <translation>&amp;Start Player</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>&amp;Play</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>P&amp;ause</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>S&amp;top</translation>
    </message>
    <message>
        <source>ContPlay</source>
        <translation>&amp;Continuous Play</translation>
    </message>
    <message>
        <source>RandPlay</source>
        <translation>&amp;Random Play</translation>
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
        <translation>&amp;Save Settings on Exit</translation>
    </message>
    <message>
        <source>Save tag not valid in list</source>
        <translation>&amp;Keep Files Without a Valid Header in Lists</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>About</source>
        <translation>&amp;About…</translation>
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
        <translation>S&amp;ettings…</translation>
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
        <translation>Save &amp;As…</translation>
    </message>
    <message>
        <source>Find Moved Files…</source>
        <translation>Find &amp;Moved Files…</translation>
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
        <translation>&amp;Plain M3U List (no #EXTM3U)</translation>
    </message>
    <message>
        <source>Paths Relative to the Playlist</source>
        <translation>Paths &amp;Relative to the Playlist</translation>
    </message>
    <message>
        <source>Full Paths</source>
        <translation>&amp;Full Paths</translation>
    </message>
    <message>
        <source>Relative Only Below the Playlist&apos;s Folder</source>
        <translation>Relative Only &amp;Below the Playlist&apos;s Folder</translation>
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
        <translation>Re&amp;name Files…</translation>
    </message>
    <message>
        <source>Rename the selected files from their tags</source>
        <translation>Rename the selected files from their tags</translation>
    </message>
    <message>
        <source>Tags from File Names…</source>
        <translation>T&amp;ags from File Names…</translation>
    </message>
    <message>
        <source>Fill the tags of the selected files from their names</source>
        <translation>Fill the tags of the selected files from their names</translation>
    </message>
    <message>
        <source>Number Tracks…</source>
        <translation>Number Trac&amp;ks…</translation>
    </message>
    <message>
        <source>Number the selected files in list order</source>
        <translation>Number the selected files in list order</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>&amp;Undo</translation>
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
        <source>&quot;All fields&quot; writes the fields left empty as blanks. It will blank:
%1
Write them?</source>
        <translation>&quot;All fields&quot; writes the fields left empty as blanks. It will blank:
%1
Write them?</translation>
    </message>
    <message>
        <source>%1 on one file</source>
        <translation>%1 on one file</translation>
    </message>
    <message>
        <source>%1 on %2 files</source>
        <translation>%1 on %2 files</translation>
    </message>
    <message>
        <source>%1.

Drop the damaged record? What it recorded can then no longer be undone; Undo goes on with the operation before it.</source>
        <translation>%1.

Drop the damaged record? What it recorded can then no longer be undone; Undo goes on with the operation before it.</translation>
    </message>
    <message>
        <source>The settings file %1 holds values that cannot be read: %2. They have their defaults until the settings are saved again.</source>
        <translation>The settings file %1 holds values that cannot be read: %2. They have their defaults until the settings are saved again.</translation>
    </message>
    <message>
        <source>Sort the List</source>
        <translation>Sort the List</translation>
    </message>
    <message>
        <source>Shuffle the List</source>
        <translation>Shuffle the List</translation>
    </message>
    <message>
        <source>Undo the last edit of the list, rename or tag write</source>
        <translation>Undo the last edit of the list, rename or tag write</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>Do again what Undo took back: a list edit, rename or tag write</source>
        <translation>Do again what Undo took back: a list edit, rename or tag write</translation>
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
        <source>Tag Writing</source>
        <translation>Tag Writing</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>&amp;Undo %1</translation>
    </message>
    <message>
        <source>Undo %1 (%2 files)</source>
        <translation>&amp;Undo %1 (%2 files)</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>&amp;Redo %1</translation>
    </message>
    <message>
        <source>It was made before this window opened, at %1.</source>
        <translation>It was made before this window opened, at %1.</translation>
    </message>
    <message>
        <source>It changed files that are not in the list.</source>
        <translation>It changed files that are not in the list.</translation>
    </message>
    <message>
        <source>Undo %1 (&quot;%2&quot;) in %3?
%4</source>
        <translation>Undo %1 (&quot;%2&quot;) in %3?
%4</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Add Files</translation>
    </message>
    <message>
        <source>Delete Rows</source>
        <translation>Delete Rows</translation>
    </message>
    <message>
        <source>Duplicate Rows</source>
        <translation>Duplicate Rows</translation>
    </message>
    <message>
        <source>Move Row</source>
        <translation>Move Row</translation>
    </message>
    <message>
        <source>Analysis cache: %1</source>
        <translation>Analysis cache: %1</translation>
    </message>
    <message>
        <source>Redo %1 (%2 files)</source>
        <translation>Redo %1 (%2 files)</translation>
    </message>
    <message>
        <source>It cannot be done again: what it would keep of the files is more than %1 MB, or a file could not be read.</source>
        <translation>It cannot be done again: what it would keep of the files is more than %1 MB, or a file could not be read.</translation>
    </message>
</context>
<context>
    <name>TMultiFrameFields</name>
    <message>
        <source>ID3v2 only</source>
        <translation>ID3v2 only</translation>
    </message>
    <message>
        <source>The disc&apos;s number, or its number and the count: 1/2</source>
        <translation>The disc&apos;s number, or its number and the count: 1/2</translation>
    </message>
    <message>
        <source>Keep each file&apos;s cover</source>
        <translation>Keep each file&apos;s cover</translation>
    </message>
    <message>
        <source>One image for all files</source>
        <translation>One image for all files</translation>
    </message>
    <message>
        <source>Remove the front cover</source>
        <translation>Remove the front cover</translation>
    </message>
    <message>
        <source>Image...</source>
        <translation>Image...</translation>
    </message>
    <message>
        <source>Choose the cover image for all files</source>
        <translation>Choose the cover image for all files</translation>
    </message>
    <message>
        <source>Album artist:</source>
        <translation>Album artist:</translation>
    </message>
    <message>
        <source>Disc:</source>
        <translation>Disc:</translation>
    </message>
    <message>
        <source>Composer:</source>
        <translation>Composer:</translation>
    </message>
    <message>
        <source>Cover:</source>
        <translation>Cover:</translation>
    </message>
    <message>
        <source>Cover for all files</source>
        <translation>Cover for all files</translation>
    </message>
    <message>
        <source>Images (*.jpg;*.jpeg;*.png)|*.jpg;*.jpeg;*.png;*.JPG;*.JPEG;*.PNG|All files|*</source>
        <translation>Images (*.jpg;*.jpeg;*.png)|*.jpg;*.jpeg;*.png;*.JPG;*.JPEG;*.PNG|All files|*</translation>
    </message>
    <message>
        <source>%1: %2 x %3 pixels, %4 bytes</source>
        <translation>%1: %2 x %3 pixels, %4 bytes</translation>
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
        <source>Genre</source>
        <translation>Genre</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Album artist</source>
        <translation>Album artist</translation>
    </message>
    <message>
        <source>Disc</source>
        <translation>Disc</translation>
    </message>
    <message>
        <source>Composer</source>
        <translation>Composer</translation>
    </message>
    <message>
        <source>Cover</source>
        <translation>Cover</translation>
    </message>
    <message>
        <source>No field changes any of the %1 selected files.</source>
        <translation>No field changes any of the %1 selected files.</translation>
    </message>
    <message>
        <source>%1: %2 of %3</source>
        <translation>%1: %2 of %3</translation>
    </message>
    <message>
        <source>Files changed by each field: %1.</source>
        <translation>Files changed by each field: %1.</translation>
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
        <translation>kbit/s</translation>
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
        <translation>Print Options</translation>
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
    <message>
        <source>The tags each file carries</source>
        <translation>The tags each file carries</translation>
    </message>
    <message>
        <source>ID3v2 only</source>
        <translation>ID3v2 only</translation>
    </message>
    <message>
        <source>ID3v1 and ID3v2</source>
        <translation>ID3v1 and ID3v2</translation>
    </message>
    <message>
        <source>A file without a tag gets both; a file with only an ID3v2 tag gets no ID3v1 tag</source>
        <translation>A file without a tag gets both; a file with only an ID3v2 tag gets no ID3v1 tag</translation>
    </message>
    <message>
        <source>Write tags</source>
        <translation>Write tags</translation>
    </message>
    <message>
        <source>As stored (byte by byte)</source>
        <translation>As stored (byte by byte)</translation>
    </message>
    <message>
        <source>Natural</source>
        <translation>Natural</translation>
    </message>
    <message>
        <source>Natural: case-blind, accented letters beside their plain ones, numbers by their value, in the collation of the system&apos;s language</source>
        <translation>Natural: case-blind, accented letters beside their plain ones, numbers by their value, in the collation of the system&apos;s language</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>Order</translation>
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
    <message>
        <source>This file has only an ID3v2 tag, and &quot;Write tags&quot; leaves it without an ID3v1 tag</source>
        <translation>This file has only an ID3v2 tag, and &quot;Write tags&quot; leaves it without an ID3v1 tag</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>All Frames</source>
        <translation>All Frames</translation>
    </message>
    <message>
        <source>Cover</source>
        <translation>Cover</translation>
    </message>
    <message>
        <source>Cannot read the ID3v2 frames of %1: %2</source>
        <translation>Cannot read the ID3v2 frames of %1: %2</translation>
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
        <source>Keeps lists of MP3 files: reads and writes their ID3v1 and ID3v2 tags, playlists of every kind, renames and numbers them, with undo.</source>
        <translation>Keeps lists of MP3 files: reads and writes their ID3v1 and ID3v2 tags, playlists of every kind, renames and numbers them, with undo.</translation>
    </message>
    <message>
        <source>MP3 files and folders to add (folders with their subfolders), or one playlist to open.</source>
        <translation>MP3 files and folders to add (folders with their subfolders), or one playlist to open.</translation>
    </message>
</context>
</TS>
