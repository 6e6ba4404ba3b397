#pragma once

#include <vector>

class QLabel;
class QLineEdit;

// Watches edits whose texts go into an ID3v1 tag, which holds only Windows-1252: an
// edit holding characters the tag cannot keep shows its text in red, and Note names
// those characters, which are written as "?". The watcher is a child of Note. Both tag
// editors use it.
void WatchTagCharacters(QLabel *Note, const std::vector<QLineEdit *> &Edits);
