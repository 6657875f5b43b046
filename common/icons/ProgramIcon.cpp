/*
 * Builds one icon from every PNG rendering of the named artwork found in the size folders under
 * :/icons.
 */
#include "ProgramIcon.h"

#include <QDir>
#include <QFileInfo>
#include <QSize>

namespace lmt {

QIcon ProgramIcon(const QString& name) {
    // The build puts each rendering at :/icons/<N>x<N>/<name>.png.
    QIcon icon;
    const QDir root(QStringLiteral(":/icons"));
    for (const QString& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The text before the first 'x' gives the side, so "48x48" gives 48. A folder name without
        // a number gives 0 and is skipped.
        const int side = folder.section(QLatin1Char('x'), 0, 0).toInt();
        const QString file =
            root.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (side > 0 && QFileInfo::exists(file))
            icon.addFile(file, QSize(side, side));
    }
    return icon;
}

} // namespace lmt
