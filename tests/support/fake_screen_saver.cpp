/*
 * Counts cookies up before handing them out, so the first is 42; UnInhibit logs unknown cookies
 * too, but then removes nothing from held.
 */
#include "support/fake_screen_saver.h"

namespace testing_support {

uint FakeScreenSaver::Inhibit(const QString& application, const QString& reason) {
    calls.append(QStringLiteral("Inhibit %1 %2").arg(application, reason));
    const uint cookie = ++m_next;
    held.insert(cookie);
    return cookie;
}

void FakeScreenSaver::UnInhibit(uint cookie) {
    calls.append(QStringLiteral("UnInhibit %1").arg(cookie));
    held.remove(cookie);
}

} // namespace testing_support
