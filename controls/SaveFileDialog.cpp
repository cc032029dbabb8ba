// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/SaveFileDialog.h"

#include <QCoreApplication>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QLocale>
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
        // A folder named in the interface language (Qt's own word may lack a translation).
        if (info.isDir())
            return QCoreApplication::translate("CSaveFileDialog", "Folder");
        if (!info.isFile())
            return QFileIconProvider::type(info); // drives and the like: named without a look inside
        return m_mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
    }

private:
    QMimeDatabase m_mimes;
};

// The dialog's list with each file's date written as the interface language
// writes dates: the file system model writes them the system locale's way.
class CLocalDatesProxy : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files && role == Qt::DisplayRole && index.column() == kDateColumn) {
            const QDateTime modified = files->lastModified(mapToSource(index));
            if (modified.isValid())
                return CSaveFileDialog::DialogDateText(modified);
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int kDateColumn = 3; // name, size, type, date
};

} // namespace

QString CSaveFileDialog::DialogDateText(const QDateTime& time)
{
    // The language's short date; the time on the 24-hour clock, which reads the
    // same everywhere (Qt 6.4 prints the Taiwanese short time's day period as "B").
    return QLocale().toString(time.date(), QLocale::ShortFormat) + u' ' +
           time.time().toString(QStringLiteral("HH:mm"));
}

void CSaveFileDialog::makeSafe(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    auto* provider = new CNameIconProvider;
    dialog.setIconProvider(provider);
    dialog.setProxyModel(new CLocalDatesProxy(&dialog));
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
