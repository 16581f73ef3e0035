/*
 * Switches between sections and decides what one back press does. The music section is reached by
 * method name through Qt's meta-object system, so its state can be a C++ or a QML object.
 */
#include "app/library/home/home_sections.h"

#include <QMetaMethod>
#include <QVariant>

namespace {
// Calls the music section's handleBack(): a C++ state answers a bool, a QML one a variant.
bool askMusicTab(QObject* musicTab) {
    const QMetaObject* meta = musicTab->metaObject();
    // Methods of base classes come first in the index, so walking from the end finds the most
    // derived handleBack().
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != "handleBack" || method.parameterCount() != 0) {
            continue;
        }
        // The return type passed to invoke() must fit the method's own, hence two branches. A
        // failed call counts as not handled.
        if (method.returnMetaType() == QMetaType::fromType<bool>()) {
            bool handled = false;
            return method.invoke(musicTab, Qt::DirectConnection, Q_RETURN_ARG(bool, handled)) &&
                   handled;
        }
        QVariant answer;
        return method.invoke(musicTab, Qt::DirectConnection, Q_RETURN_ARG(QVariant, answer)) &&
               answer.toBool();
    }
    return false;
}
} // namespace

bool HomeSections::open(int section) {
    if (section == m_index || section < 0 || section > 3) {
        return false;
    }
    m_index = section;
    m_visited.insert(section);
    return true;
}

HomeSections::BackStep HomeSections::backStep(bool selecting, bool searching) const {
    if (selecting) {
        return BackStep::EndSelection;
    }
    if (searching) {
        return BackStep::CloseSearch;
    }
    // Asking has an effect: the music section may close something as it answers. So it is asked
    // last, only while shown, and backStep() should be called once for each back press.
    if (m_index == 1 && m_musicTab && askMusicTab(m_musicTab.data())) {
        return BackStep::Music;
    }
    if (m_index != 0) {
        return BackStep::ToVideos;
    }
    return BackStep::None;
}
