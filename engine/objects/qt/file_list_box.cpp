// File list boxes (class 56): the names in one directory that match a mask
// and the chosen file types. Attribute numbers: 0 read-only, 1 hidden,
// 2 system, 3 volume label, 4 directory, 5 archive, 6 normal. On this
// platform a name starting with "." is hidden, a file that is neither a
// regular file nor a directory is a system file, and every regular file
// carries the archive attribute.
#include "engine/errors.h"
#include "engine/objects/events.h"
#include "engine/objects/qt/controls.h"
#include "engine/objects/qt/item_lists.h"
#include "engine/objects/qt/list_box.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace tarn {

namespace {

enum FileAttr : uint8_t { kReadOnly = 1, kHidden = 2, kSystem = 4, kVolume = 8, kDirectory = 16, kArchive = 32 };
constexpr uint8_t kNormalType = 6;

// The attributes of a directory entry as the list sees them.
uint8_t AttributesOf(const QString& path, const QString& name) {
    struct stat st {};
    QByteArray local = QFile::encodeName(path);
    if (lstat(local.constData(), &st) != 0) return 0;
    uint8_t a = 0;
    if (name.startsWith('.')) a |= kHidden;
    if (S_ISDIR(st.st_mode)) a |= kDirectory;
    else if (S_ISREG(st.st_mode)) a |= kArchive;
    else if (!S_ISLNK(st.st_mode)) a |= kSystem;
    if (access(local.constData(), W_OK) != 0) a |= kReadOnly;
    return a;
}

// "*.txt;*.bas": any of the patterns, ignoring letter case.
std::vector<QRegularExpression> MaskPatterns(const QString& mask) {
    std::vector<QRegularExpression> out;
    for (const QString& part : mask.split(';', Qt::SkipEmptyParts)) {
        QString pattern = part.trimmed();
        // "*.*" names every file, also those without a dot.
        if (pattern == "*.*") pattern = "*";
        out.emplace_back(QRegularExpression::wildcardToRegularExpression(pattern, QRegularExpression::UnanchoredWildcardConversion),
                         QRegularExpression::CaseInsensitiveOption);
        out.back().setPattern("^(?:" + out.back().pattern() + ")$");
    }
    return out;
}

bool HasWildcard(const QString& s) { return s.contains('*') || s.contains('?'); }

class FileListBox : public ListControl {
public:
    explicit FileListBox(QtPlatform& p) : ListControl(p, kClsFileListBox) {
        directory_ = QDir::currentPath();
        types_ = 1u << kNormalType;
        sorted_ = true;
        Reread();
    }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        switch (p.id) {
            case P::FileType:
                if (ops.I(0) >= 0 && ops.I(0) <= kNormalType) types_ |= uint8_t(1u << ops.I(0));
                Reread();
                break;
            case P::RemoveFileType:
                if (ops.I(0) >= 0 && ops.I(0) <= kNormalType) types_ &= uint8_t(~(1u << ops.I(0)));
                Reread();
                break;
            case P::Directory: ApplyPath(ToQt(ops.S(0)), true); break;
            case P::FileName: ApplyPath(ToQt(ops.S(0)), false); break;
            case P::Mask:
                mask_ = ToQt(ops.S(0));
                if (mask_.isEmpty()) mask_ = "*.*";
                Reread();
                break;
            case P::Drive: break;  // no drive letters here: the directory names the place
            case P::ShowGlyphs: showGlyphs_ = ops.I(0) != 0; break;
            case P::Update: Reread(); break;
            case P::Sorted: break;
            default: ListControl::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::Directory: out.Text(FromQt(QDir::toNativeSeparators(directory_))); break;
            case P::FileName: {
                int row = list_->currentRow();
                out.Text(row < 0 ? std::string() : FromQt(QDir(directory_).filePath(names_.value(row))));
                break;
            }
            case P::Mask: out.Text(FromQt(mask_)); break;
            case P::Drive: out.Text(""); break;
            case P::ShowGlyphs: out.Number(showGlyphs_ ? 1 : 0); break;
            default: ListControl::Read(rt, p, args, out); break;
        }
    }

protected:
    // The click, then the change when another file is chosen.
    void SelectionChanged() override {
        FireEvent(Rt(), *this, Event::Click);
        int row = list_->currentRow();
        if (row != lastRow_) {
            lastRow_ = row;
            FireEvent(Rt(), *this, Event::Change);
        }
    }

private:
    // A path may name a directory, a mask in a directory, or (as a file
    // name) a file, which is then chosen. A directory that does not exist
    // is an error that names it.
    void ApplyPath(const QString& path, bool directory) {
        QString text = path.trimmed();
        if (text.isEmpty()) return;
        QFileInfo info(text);
        QString select;
        if (info.isDir()) {
            directory_ = info.absoluteFilePath();
        } else {
            QString dir = info.path(), name = info.fileName();
            if (directory && !HasWildcard(name)) dir = text;
            if (!QFileInfo(dir).isDir())
                ThrowError(ErrorKind::InputOutput, "Directory not found: " + FromQt(QDir::toNativeSeparators(dir)));
            directory_ = QFileInfo(dir).absoluteFilePath();
            if (HasWildcard(name)) mask_ = name;
            else select = name;
        }
        Reread();
        if (!select.isEmpty()) {
            ++applying_;
            int row = int(names_.indexOf(select));
            list_->setCurrentRow(row);
            --applying_;
        }
    }

    // Reads the directory again with the mask and the file types.
    void Reread() {
        const uint8_t wanted = types_ & 0x3F;
        const bool normal = types_ & (1u << kNormalType);
        // Hidden, system and directory entries are only listed when asked for.
        const uint8_t special = kHidden | kSystem | kDirectory;
        auto patterns = MaskPatterns(mask_);
        QStringList names, shown;
        QDir dir(directory_);
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            uint8_t a = AttributesOf(dir.filePath(name), name);
            if ((a & special & ~wanted) != 0) continue;
            if (!normal && (a & wanted) == 0) continue;
            // The mask applies to directories too.
            bool match = false;
            for (const auto& re : patterns) match = match || re.match(name).hasMatch();
            if (!match) continue;
            names << name;
        }
        SortItems(names);
        for (const QString& n : names) shown << (AttributesOf(dir.filePath(n), n) & kDirectory ? "[" + n + "]" : n);
        names_ = names;
        SetItems(shown);
        lastRow_ = -1;
    }

    QString directory_, mask_ = "*.*";
    QStringList names_;
    uint8_t types_;
    bool showGlyphs_ = false;
    int lastRow_ = -1;
};

} // namespace

std::unique_ptr<Component> MakeFileListBox(QtPlatform& p) { return std::make_unique<FileListBox>(p); }

} // namespace tarn
