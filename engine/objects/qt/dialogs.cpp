// File-open and file-save dialogs (classes 44, 45).
#include "engine/objects/qt/controls.h"
#include "engine/runtime.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace tarn {

namespace {

// The filter text: pairs of description and patterns separated by "|".
QStringList NameFilters(const std::string& filter) {
    QStringList parts = ToQt(filter).split('|');
    QStringList out;
    // Takes the parts two at a time: "Text|*.txt;*.md|All|*.*" gives "Text (*.txt *.md)" and "All
    // (*.*)". A last description without patterns is dropped, and an empty filter gives no
    // entries.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // Qt separates the patterns of one filter with spaces.
        patterns.replace(';', ' ');
        out << parts[i] + " (" + patterns + ")";
    }
    return out;
}

// Keeps its settings in plain fields and builds a Qt dialog only while Execute runs, so properties
// set between two runs take effect at the next one.
class FileDialog : public Component {
public:
    FileDialog(QtPlatform& p, uint8_t cls) : Component(cls), platform_(p) {}

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        switch (p.id) {
            case P::Title: title_ = ops.S(0); break;
            case P::Filter: filter_ = ops.S(0); break;
            case P::FilterIndex: filterIndex_ = ops.I(0); break;
            case P::InitialDir: initialDir_ = ops.S(0); break;
            case P::Execute: Execute(); break;
            case P::FileName: fileName_ = ops.S(0); break;
            default: Component::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::Title: out.Text(title_); break;
            case P::Filter: out.Text(filter_); break;
            case P::FilterIndex: out.Number(filterIndex_); break;
            case P::InitialDir: out.Text(initialDir_); break;
            // Reading this property opens the dialog and waits for the user; the result is 1 for
            // an accepted file and 0 otherwise. Applying it runs the same dialog and drops the
            // result.
            case P::Execute: out.Number(Execute() ? 1 : 0); break;
            case P::FileName: out.Text(fileName_); break;
            default: Component::Read(rt, p, args, out); break;
        }
    }

private:
    bool Execute() {
        if (platform_.Unattended()) platform_.NoUserFor("A file dialog");
        bool save = Class() == kClsSaveDialog;
        QFileDialog dialog(platform_.DialogParent());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Saving may name a file that does not exist yet, while opening requires one that does.
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!title_.empty()) dialog.setWindowTitle(ToQt(title_));
        QStringList filters = NameFilters(filter_);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // The index counts from 1: with two filters, 2 selects filters[1], while 0 or 3 leaves
            // the dialog's own choice.
            if (filterIndex_ >= 1 && filterIndex_ <= filters.size()) dialog.selectNameFilter(filters[filterIndex_ - 1]);
        }
        // A folder that does not exist leaves the dialog in its default one.
        QString dir = ToQt(initialDir_);
        dialog.setDirectory(!dir.isEmpty() && QDir(dir).exists() ? dir : QDir::currentPath());
        // Comes after the folder is set, so that a file name with a full path can still move the
        // dialog to its own folder.
        if (!fileName_.empty()) dialog.selectFile(ToQt(fileName_));
        dialog.setWindowModality(Qt::ApplicationModal);

        bool finished = false;
        ModalWait wait(platform_);
        // Connected before the dialog is shown so that no end is missed. The flag is set before
        // the wake-up, so the waiting condition is already true when it is tested again.
        QObject::connect(&dialog, &QDialog::finished, [&](int) {
            finished = true;
            wait.Wake();
        });
        dialog.show();
        wait.Run([&] { return finished; });
        dialog.hide();
        // After a cancel the previous file name and filter index stay as they were.
        if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        fileName_ = FromQt(QDir::toNativeSeparators(dialog.selectedFiles().first()));
        // Turns the position back into an index from 1, so the user's filter is preselected next
        // time. Without filters the search gives -1 and the old index stays.
        qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
        if (chosen >= 0) filterIndex_ = int32_t(chosen) + 1;
        return true;
    }

    QtPlatform& platform_;
    std::string title_, filter_, initialDir_, fileName_;
    int32_t filterIndex_ = 1;
};

} // namespace

std::unique_ptr<Component> MakeFileDialog(QtPlatform& p, uint8_t cls) { return std::make_unique<FileDialog>(p, cls); }

} // namespace tarn
