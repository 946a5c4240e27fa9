/*
 * Builds a Markdown reference of the object classes by walking the class table and turning its
 * property rows into table lines. ClassReference writes a heading, a storage note and a table for
 * each class that is built, then names the remaining classes in one closing sentence. Rows filters
 * and prints the property rows, once for the class and once more for its font if it has one. It
 * relies on StatementForm and ReadForm to translate the compact layout and conversion strings into
 * words.
 */
#include "tools/tarnc/classdoc.h"

#include "engine/codes/classes.h"
#include "engine/codes/layout.h"

#include <string_view>
#include <vector>

namespace tarnc {

using namespace tarn;

namespace {

// Callers pass 'x' once the conversion string has run out, which lands in the default case.
const char* ValueKind(char conv) {
    switch (conv) {
    case 'i': case 'b': case 'e': case 'n': case 'w': case 'k': return "number";
    case 't': return "text";
    case 'c': return "character";
    case 'v': return "number or text";
    default: return "value (ignored)";
    }
}

// The operands of a statement row as the source writes them.
std::string StatementForm(const PropertyInfo& p) {
    std::vector<std::string> parts;
    // The conversion string moves on by one letter for each E or PIC word. VL only peeks at its
    // letter, since one letter describes the whole list. Layout words not named in the loop add
    // nothing to the text.
    const char* conv = p.conv;
    for (std::string_view t : LayoutWords(p.layout)) {
        if (t == "E") parts.push_back(ValueKind(*conv ? *conv++ : 'x'));
        else if (t == "u8") parts.push_back("byte constant");
        else if (t == "H") parts.push_back("SUB");
        else if (t == "O" || t == "OI") parts.push_back("object");
        else if (t == "OL") parts.push_back("objects...");
        else if (t == "VL") parts.push_back(std::string(ValueKind(*conv ? *conv : 'x')) + "s...");
        else if (t == "BR") parts.push_back("Button");
        else if (t == "AR") parts.push_back("array element");
        else if (t == "RF") parts.push_back("record array field");
        else if (t == "R") parts.push_back("Rect");
        else if (t == "PIC") {
            parts.push_back("resource number or file name");
            if (*conv) ++conv;
        }
    }
    if (parts.empty()) return "action";
    // The equals sign is kept for a layout of exactly one word: "E" with conversion "t" gives "=
    // text", while "E E" with "ii" gives "number, number".
    const std::vector<std::string_view> tokens = LayoutWords(p.layout);
    if (tokens.size() == 1 && (tokens[0] == "E" || tokens[0] == "H" || tokens[0] == "O" || tokens[0] == "u8")) return "= " + parts[0];
    std::string out;
    for (const std::string& s : parts) out += (out.empty() ? "" : ", ") + s;
    return out;
}

std::string ReadForm(const PropertyInfo& p) {
    std::string result = p.read == 'N' ? "number" : p.read == 'T' ? "text" : "text (byte 0) or number";
    std::vector<std::string> args;
    const char* conv = p.readConv;
    // Arguments are listed in layout order, and a byte constant takes no conversion letter, so the
    // letters line up with the other words only.
    for (std::string_view t : LayoutWords(p.readArgs)) {
        if (t == "u8") args.push_back("byte constant");
        else args.push_back(ValueKind(*conv ? *conv++ : 'x'));
    }
    if (args.empty()) return result;
    std::string out = "(";
    for (size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + args[i];
    return out + ") → " + result;
}

void Rows(std::string& out, const ClassInfo& c, const PropertyInfo* rows, size_t n, const char* prefix, int base) {
    for (size_t i = 0; i < n; ++i) {
        const PropertyInfo& p = rows[i];
        if (p.id == P::Reserved) continue;
        // The prefix belongs to the name that is looked up, not just to the printed text, so a
        // font row is searched for as "Font." plus its own name.
        const std::string name = std::string(prefix) + p.Name();
        // Rows that an earlier row of the same name hides are not reachable by name.
        const bool stmt = p.IsStatement() && FindPropertyByName(c, name.c_str(), false) == &p;
        const bool read = p.IsRead() && FindPropertyByName(c, name.c_str(), true) == &p;
        if (!stmt && !read) continue;
        // The base shifts font rows into their own code range: a font row with code 3 is listed as
        // kFontCodeBase + 3.
        out += "| " + std::to_string(base + p.code) + " | `" + name + "` | " + (stmt ? StatementForm(p) : "—") + " | " +
               (read ? ReadForm(p) : "—") + " |\n";
    }
}

} // namespace

std::string ClassReference() {
    std::string out;
    size_t count = 0;
    const ClassInfo* classes = AllClasses(&count);
    std::string missing;
    for (size_t k = 0; k < count; ++k) {
        const ClassInfo& c = classes[k];
        if (!c.Built()) {
            missing += std::string(missing.empty() ? "" : ", ") + "`" + c.sourceName + "`";
            continue;
        }
        out += "#### " + std::string(c.sourceName) + " (class " + std::to_string(c.code) + ")\n\n";
        const char* storage = c.storage == Storage::Table ? "at most 51 objects, numbers 0 to 50, no arrays"
                              : c.storage == Storage::Single ? "one object"
                              : c.hasArrays ? "any number of objects, arrays allowed"
                                            : "any number of objects, no arrays";
        out += std::string(storage) + (c.hasFont ? "; has a font (`.Font.` rows)" : "") + ".\n\n";
        out += "| Code | Property | Set or call | Read |\n|---|---|---|---|\n";
        Rows(out, c, c.properties, c.propertyCount, "", 0);
        if (c.hasFont) {
            size_t n = 0;
            const PropertyInfo* font = FontRows(&n);
            Rows(out, c, font, n, "Font.", kFontCodeBase);
        }
        out += "\n";
    }
    if (!missing.empty())
        out += "Declared by the language but not yet provided by this runtime (declaring one is an error): " + missing +
               ".\n";
    return out;
}

} // namespace tarnc
