#pragma once
// The files opened lately, most recent first, as the settings keep them:
// data files with the format each was opened with, and format files.

#include <QList>
#include <QString>

class QSettings;

namespace tessary {

struct TRecentFile {
    QString path;
    // The format file it was opened with; empty for none.
    QString format;

    bool operator==(const TRecentFile&) const = default;
};

class TRecentFiles {
public:
    static constexpr qsizetype kMax = 10;

    // The list under group of settings ("recent/files").
    TRecentFiles(QSettings& settings, QString group);

    [[nodiscard]] QList<TRecentFile> entries() const;
    // First in the list; an entry of the same file gives way to it, and the
    // oldest past kMax drops out.
    void add(const TRecentFile& file);
    void remove(const QString& path);
    void clear();

private:
    void write(const QList<TRecentFile>& files);

    QSettings& fSettings;
    QString fGroup;
};

}  // namespace tessary
