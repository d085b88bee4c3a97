// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/FileChooser.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace kostolux {

namespace {

// Programs on this platform carry no ".exe"; what counts is the executable bit.
class TExecutableFilter final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // Looks each row up in the file system model behind the proxy; over another kind of model it
    // hides nothing.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr)
            return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        // Folders stay visible whatever their permissions, since without them the user could not
        // move through the tree to a program.
        return info.isDir() || info.isExecutable();
    }
};

} // namespace

std::optional<std::string> ChooseWithFileDialog(QWidget* parent, const TFileRequest& request) {
    QFileDialog dialog(parent, QString::fromStdString(request.title));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QString::fromStdString(request.filter));
    if (!request.defaultSuffix.empty())
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
    if (request.executableOnly) {
        // A proxy model works only in Qt's own dialog, not in the platform's.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The dialog becomes the filter's parent and deletes it on leaving this function.
        dialog.setProxyModel(new TExecutableFilter(&dialog));
    }
    if (!request.proposed.empty())
        dialog.selectFile(QString::fromStdString(request.proposed));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QFileInfo chosen(dialog.selectedFiles().constFirst());
    // The filter acts only on the list, and a name can also be typed, so the result is checked
    // again: a folder, a missing file or, with executableOnly, a file without the executable bit
    // counts as no choice.
    if (!chosen.isFile() || (request.executableOnly && !chosen.isExecutable()))
        return std::nullopt;
    return chosen.absoluteFilePath().toStdString();
}

} // namespace kostolux
