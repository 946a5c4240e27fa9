// Answering an open or save dialog with a file, as a user who types its name
// into the dialog's name field and presses Open.
#pragma once

#include <QAbstractItemView>
#include <QDebug>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>

namespace tarn {

// The dialog shows the name it was opened with (the file chosen last, or a
// pattern such as *.*) selected. A user's click or typing in the focused
// field replaces that; but text set while the dialog has no focus, as in a
// test, would be added to the selection, and selectFile() leaves the field
// alone once it has the focus. So the selection goes first, then the name.
inline void AnswerFileDialog(QFileDialog* dialog, const QString& file) {
    for (const char* view : {"listView", "treeView"})
        if (auto* v = dialog->findChild<QAbstractItemView*>(view); v && v->selectionModel())
            v->selectionModel()->clearSelection();
    if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(file);
    else dialog->selectFile(file);
    if (dialog->selectedFiles() != QStringList{file})
        qCritical() << "the file dialog would answer" << dialog->selectedFiles() << "for" << file;
    QMetaObject::invokeMethod(dialog, "accept");
}

} // namespace tarn
