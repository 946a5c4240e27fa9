// What list boxes, combo boxes and file list boxes share: texts kept in
// order (sorted insertion when Sorted is on), deletion by a list of indexes
// that refer to the positions before the statement, and the items as one
// text with line breaks.
#pragma once

#include <QStringList>

#include <string>

namespace tarn {

// Where a text goes in a list kept sorted: after the texts that compare
// less or equal, ignoring letter case.
qsizetype SortedPosition(const QStringList& items, const QString& text);
// Sorts texts ignoring letter case, keeping equal texts in their order.
void SortItems(QStringList& items);
// The index a value-list deletion refers to now: the item at `index` before
// the statement, once `earlier` deletions of the same list have been made.
inline int DeletionIndex(int index, int earlier) { return index - earlier; }
// Items from a text: lines end at CR LF, LF or CR.
QStringList LinesOf(const std::string& text);
// Items as one text, each followed by CR LF.
std::string TextOf(const QStringList& items);
// A whole file's lines; a missing file raises the platform's error.
QStringList LoadLines(const std::string& name);
void SaveLines(const std::string& name, const QStringList& items);

} // namespace tarn
