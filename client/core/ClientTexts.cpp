/*
 * Rewrites a status-bar text from one language into another by matching it against the shared
 * status-bar entries.
 */
#include <core/ClientTexts.h>

namespace lmt::client::txt {

QString TranslateStatusPanel(const QString& text, int previous, int current) {
    QString result = text;
    for (const E* entry : StatusBarList) {
        if (result == Text(*entry, previous))
            result = Text(*entry, current);
    }
    return result;
}

} // namespace lmt::client::txt
