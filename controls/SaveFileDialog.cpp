// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/SaveFileDialog.h"

#include <QFileIconProvider>
#include <QIcon>
#include <QMimeDatabase>

namespace {

// Icons and type names from the file's name alone.
class CNameIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::icon(info.isDir() ? Folder : File);
        const QMimeType mime = m_mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        QIcon themed = QIcon::fromTheme(mime.iconName());
        if (themed.isNull())
            themed = QIcon::fromTheme(mime.genericIconName());
        return themed.isNull() ? QFileIconProvider::icon(File) : themed;
    }

    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::type(info); // folders, drives: named without a look inside
        return m_mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
    }

private:
    QMimeDatabase m_mimes;
};

} // namespace

void CSaveFileDialog::makeSafe(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    auto* provider = new CNameIconProvider;
    dialog.setIconProvider(provider);
    // The dialog does not own its provider.
    QObject::connect(&dialog, &QObject::destroyed, [provider] { delete provider; });
}

QString CSaveFileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& initialName,
                                         const QString& filters, QString* selectedFilter,
                                         QFileDialog::Options options)
{
    QFileDialog dialog(parent, caption, initialName, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOptions(options);
    makeSafe(dialog);
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}
