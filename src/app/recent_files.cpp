/*
 * Keeps a short most-recent-first list in a settings array and reads it afresh for every change.
 * Adding and removing both load the entries, edit that copy and write the whole list back, so
 * nothing is cached between calls. Paths are made absolute before they are compared or stored.
 */
#include "app/recent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace tessary {

namespace {

// The same file under another spelling of its path is the same entry.
[[nodiscard]] bool sameFile(const QString& a, const QString& b)
{
    // Compares the absolute paths as text, without resolving links: a link and its target stay two
    // entries.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

}  // namespace

TRecentFiles::TRecentFiles(QSettings& settings, QString group)
    : fSettings(settings)
    , fGroup(std::move(group))
{}

QList<TRecentFile> TRecentFiles::entries() const
{
    QList<TRecentFile> files;
    const int count = fSettings.beginReadArray(fGroup);
    for (int i = 0; i < count && files.size() < kMax; ++i) {
        fSettings.setArrayIndex(i);
        // An entry without a path is skipped and does not count towards kMax.
        const QString path = fSettings.value(QStringLiteral("path")).toString();
        if (!path.isEmpty()) files.append({path, fSettings.value(QStringLiteral("format")).toString()});
    }
    fSettings.endArray();
    return files;
}

void TRecentFiles::add(const TRecentFile& file)
{
    QList<TRecentFile> files = entries();
    files.removeIf([&](const TRecentFile& entry) { return sameFile(entry.path, file.path); });
    // Stored absolute, so the entry still holds when the working directory differs. An empty
    // format stays empty, as QFileInfo would not name a file for it.
    files.prepend({QFileInfo(file.path).absoluteFilePath(),
                   file.format.isEmpty() ? QString() : QFileInfo(file.format).absoluteFilePath()});
    if (files.size() > kMax) files.resize(kMax);
    write(files);
}

void TRecentFiles::remove(const QString& path)
{
    QList<TRecentFile> files = entries();
    files.removeIf([&](const TRecentFile& entry) { return sameFile(entry.path, path); });
    write(files);
}

void TRecentFiles::clear() { write({}); }

void TRecentFiles::write(const QList<TRecentFile>& files)
{
    // A shorter list leaves no old entries behind it.
    fSettings.remove(fGroup);
    fSettings.beginWriteArray(fGroup, static_cast<int>(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        fSettings.setArrayIndex(i);
        fSettings.setValue(QStringLiteral("path"), files[i].path);
        if (!files[i].format.isEmpty()) fSettings.setValue(QStringLiteral("format"), files[i].format);
    }
    fSettings.endArray();
    fSettings.sync();
}

}  // namespace tessary
