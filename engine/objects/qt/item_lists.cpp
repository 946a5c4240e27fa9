/*
 * Converts between item lists, single texts and files, and keeps lists in an order that ignores
 * letter case. SortedPosition and SortItems compare in the same way, so inserting at the returned
 * position keeps a sorted list sorted. Loading splits a whole file into lines and saving joins the
 * items again; both raise an error when the file cannot be opened.
 */
#include "engine/objects/qt/item_lists.h"

#include "engine/errors.h"
#include "engine/objects/qt/qt_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tarn {

qsizetype SortedPosition(const QStringList& items, const QString& text) {
    // The binary search needs a list already in this order. For "b" in a, B, c it gives 2, the
    // place after the equal text.
    auto at = std::upper_bound(items.begin(), items.end(), text, [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return qsizetype(at - items.begin());
}

void SortItems(QStringList& items) {
    std::stable_sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

QStringList LinesOf(const std::string& text) {
    QStringList out;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out << ToQt(line);
            line.clear();
            // CR LF counts as one break; without the skip it would add an empty item.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // A final line break adds no empty item, so what TextOf writes for "a" reads back as one item.
    if (!line.empty()) out << ToQt(line);
    return out;
}

std::string TextOf(const QStringList& items) {
    std::string out;
    for (const QString& s : items) out += FromQt(s) + "\r\n";
    return out;
}

QStringList LoadLines(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) ThrowError(ErrorKind::InputOutput, "Cannot open file \"" + name + "\". " + std::strerror(errno));
    std::ostringstream all;
    all << in.rdbuf();
    return LinesOf(all.str());
}

void SaveLines(const std::string& name, const QStringList& items) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    if (!out) ThrowError(ErrorKind::InputOutput, "Cannot create file \"" + name + "\". " + std::strerror(errno));
    std::string text = TextOf(items);
    out.write(text.data(), std::streamsize(text.size()));
    if (!out) ThrowError(ErrorKind::InputOutput, "Stream write error: " + name);
}

} // namespace tarn
