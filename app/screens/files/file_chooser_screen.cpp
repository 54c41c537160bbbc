/*
 * Lists one folder's readable entries in a list model, folders first and then by a locale collator
 * in numeric order, and lets the user walk the folder tree until a file is chosen or a name is
 * saved. choose pushes the page and awaits the route's result: finish removes the route with a
 * path, and any other result, such as going back, yields nullopt. In save mode only files of the
 * requested type are listed, and the typed name goes through savePathFor, which rejects names that
 * would be no file in this folder and adds the type's extension.
 */
#include "screens/files/file_chooser_screen.h"

#include "core/utils/text_forms.h"
#include "core/utils/time_format.h"
#include "core/utils/translations.h"
#include "shell/navigator.h"
#include "shell/route_result.h"
#include "widgets/confirm_dialog.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace {

QString detailOf(const FolderEntries::Entry &entry)
{
    // Folders get no detail line.
    if (entry.isFolder)
        return {};
    // The modified time in ms since the epoch feeds both the date text and the hour text.
    const qint64 ms = entry.modified.toMSecsSinceEpoch();
    // Qt names a count of bytes in one form for every count ("312 байты"); below a kibibyte the
    // count takes its own plural form.
    const QString size = entry.size < 1024 ? Utils::getPluralString("file_size_bytes", entry.size)
                                           : QLocale(Utils::systemLocaleName()).formattedDataSize(entry.size);
    return size + QStringLiteral(" · ")
           + Utils::getLocalTimeFromUnix(ms) + QLatin1Char(' ') + Utils::getTimeFromUnixTimeHourFormat(ms);
}

} // namespace

// A flat list: any valid parent index has no rows.
int FolderEntries::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant FolderEntries::data(const QModelIndex &index, int role) const
{
    // at() does the range check, so a row out of range gives an empty value instead of reading
    // past the list.
    const Entry *entry = at(index.row());
    if (!entry || !index.isValid())
        return {};
    switch (role) {
    case NameRole:
        return entry->name;
    case IsFolderRole:
        return entry->isFolder;
    case DetailRole:
        return detailOf(*entry);
    default:
        return {};
    }
}

QHash<int, QByteArray> FolderEntries::roleNames() const
{
    return {{NameRole, "name"}, {IsFolderRole, "isFolder"}, {DetailRole, "detail"}};
}

const FolderEntries::Entry *FolderEntries::at(int row) const
{
    // Null for any row outside 0 to count-1; callers use this as their bounds check.
    return row >= 0 && row < count() ? &m_entries.at(row) : nullptr;
}

void FolderEntries::setEntries(QList<Entry> entries)
{
    // A full reset because the whole folder changes; count is announced after the reset so views
    // reading it see the new number.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
    emit countChanged();
}

FileChooserScreen::FileChooserScreen(zelvo::FileChooser::Request request) : m_request(std::move(request))
{
    // Save mode starts with the proposed name; open mode leaves the name empty.
    if (saving())
        m_fileName = m_request.proposedName;
    QString folder = QDir(m_request.folder).absolutePath();
    // An empty request is tested apart from the absolute path because QDir of an empty string
    // resolves to the working directory; anything not a folder falls back to home.
    if (m_request.folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    showFolder(folder);
}

Route *FileChooserScreen::makeRoute(FileChooserScreen *screen)
{
    return new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.Files"), QStringLiteral("FileChooserScreenView")), screen);
}

QCoro::Task<std::optional<QString>> FileChooserScreen::choose(zelvo::FileChooser::Request request)
{
    Route *route = Navigator::instance().push(makeRoute(new FileChooserScreen(std::move(request))));
    const QVariant result = co_await routeResult(route);
    if (result.typeId() != QMetaType::QString || result.toString().isEmpty())
        co_return std::nullopt;
    co_return result.toString();
}

QString FileChooserScreen::folderName() const
{
    const QString name = QFileInfo(m_folder).fileName();
    return name.isEmpty() ? m_folder : name;
}

bool FileChooserScreen::canGoUp() const { return !QDir(m_folder).isRoot(); }

void FileChooserScreen::setFileName(const QString &name)
{
    if (name == m_fileName)
        return;
    m_fileName = name;
    emit fileNameChanged();
}

// A name counts only when savePathFor makes a path of it.
bool FileChooserScreen::canSave() const { return saving() && !savePathFor(m_fileName).isEmpty(); }

void FileChooserScreen::showFolder(const QString &folder)
{
    QDir dir(folder);
    // Hidden entries are not in the filter, so they are not listed.
    QDir::Filters filters = QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Readable;
    // Filtering by type happens only when saving; opening shows every file.
    const bool onlyItsType = saving() && !m_request.fileType.isEmpty();
    QList<FolderEntries::Entry> entries;
    for (const QFileInfo &info : dir.entryInfoList(filters)) {
        // The suffix match ignores case: with type "txt", "notes.TXT" is kept and "a.csv" dropped;
        // folders always pass.
        if (!info.isDir() && onlyItsType && info.suffix().compare(m_request.fileType, Qt::CaseInsensitive) != 0)
            continue;
        entries.push_back({info.fileName(), info.isDir(), info.size(), info.lastModified()});
    }
    QCollator collator(QLocale(Utils::systemLocaleName()));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Folders sort before files; within each group numeric mode puts "file2" before "file10".
    std::sort(entries.begin(), entries.end(), [&collator](const auto &a, const auto &b) {
        if (a.isFolder != b.isFolder)
            return a.isFolder;
        return collator.compare(a.name, b.name) < 0;
    });
    // The stored path is absolute, so folderName, canGoUp and goUp work from it.
    m_folder = dir.absolutePath();
    m_entries.setEntries(std::move(entries));
    emit folderChanged();
    emit fileNameChanged(); // what the name stands for depends on the folder
}

void FileChooserScreen::openEntry(int row)
{
    const FolderEntries::Entry *entry = m_entries.at(row);
    if (!entry)
        return;
    const QString path = QDir(m_folder).filePath(entry->name);
    if (entry->isFolder) {
        showFolder(path);
    } else if (saving()) {
        setFileName(entry->name);
    } else {
        finish(path);
    }
}

void FileChooserScreen::goUp()
{
    // The absolute path of the folder's QFileInfo is its parent, e.g. /home/a gives /home.
    if (canGoUp())
        showFolder(QFileInfo(m_folder).absolutePath());
}

QString FileChooserScreen::savePathFor(const QString &name) const
{
    // Example: " report " with type "pdf" becomes "report.pdf" in the shown folder, "a.txt" keeps
    // its own suffix, and "a/b", "." or ".." give an empty path.
    QString file = name.trimmed();
    if (file.isEmpty() || file == QLatin1String(".") || file == QLatin1String("..") || file.contains(QLatin1Char('/'))
        || file.contains(QDir::separator()))
        return {};
    if (!m_request.fileType.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + m_request.fileType;
    const QString path = QDir(m_folder).filePath(file);
    // A name matching an existing folder is no file to save to.
    return QFileInfo(path).isDir() ? QString() : path;
}

void FileChooserScreen::save()
{
    const QString path = savePathFor(m_fileName);
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        finish(path);
        return;
    }
    // The dialog's callback may run after the page is gone, so it captures a guarded pointer and a
    // copy of the path.
    const QPointer<FileChooserScreen> self(this);
    auto *dialog = new ConfirmDialog(
        [self, path] { return replaceConfirmed(self, path); }, Utils::getString("replace_file_title"),
        Utils::getString("replace_file_message").replace(QStringLiteral("{name}"), QFileInfo(path).fileName()),
        Utils::getString("replace"), Utils::getString("cancel"));
    ConfirmDialog::show(this, dialog);
}

QCoro::Task<> FileChooserScreen::replaceConfirmed(QPointer<FileChooserScreen> self, QString path)
{
    if (self)
        self->finish(path);
    co_return;
}

void FileChooserScreen::finish(const QString &path)
{
    // Whatever stands above the chooser (the replace question) goes with it.
    if (Route *own = route()) {
        while (Navigator::instance().top() && Navigator::instance().top() != own)
            Navigator::instance().pop();
        // The path becomes the route's result, which choose awaits and returns.
        Navigator::instance().remove(own, path);
    }
}
