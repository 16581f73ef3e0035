#include "app/music/music_controller.h"

#include "app/player/eq_filter.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {
MusicController* g_installed = nullptr;
} // namespace

MusicController::MusicController(QObject* parent) : QObject(parent) {}

MusicController::~MusicController() {
    if (g_installed == this) {
        g_installed = nullptr;
    }
}

MusicController& MusicController::instance() {
    if (g_installed) {
        return *g_installed;
    }
    static MusicController* own = new MusicController();
    return *own;
}

void MusicController::setInstanceForTesting(MusicController* controller) {
    g_installed = controller;
}

void MusicController::start(QList<PlayItem> items, int index, MusicStartOptions options) {
    if (items.isEmpty()) {
        return;
    }
    const int chosen = std::clamp(index, 0, static_cast<int>(items.size()) - 1);
    std::vector<int> order(static_cast<std::size_t>(items.size()));
    std::iota(order.begin(), order.end(), 0);
    int position = chosen;
    if (options.shuffle) {
        // The chosen item first, the others after it in random order.
        order.erase(order.begin() + chosen);
        std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
        order.insert(order.begin(), chosen);
        position = 0;
    }
    m_queue = std::move(items);
    m_order = QList<int>(order.begin(), order.end());
    m_position = position;
    m_play = options.play;
    m_from = options.from;
    m_attached = true;
    Q_EMIT changed();
}

void MusicController::stop(bool handOver) {
    if (!m_attached) {
        return;
    }
    m_attached = false;
    if (!handOver) {
        m_queue.clear();
        m_order.clear();
        m_position = 0;
    }
    Q_EMIT changed();
}

std::optional<PlayItem> MusicController::current() const {
    if (m_queue.isEmpty() || m_position < 0 || m_position >= m_order.size()) {
        return std::nullopt;
    }
    return m_queue.at(m_order.at(m_position));
}

void MusicController::updateInfo(LibraryService::AudioInfoMap) {}

void MusicController::applyReplayGain() {}

void MusicController::removeSongs(QSet<QString>) {}

QCoro::Task<void> MusicController::restore(QHash<QString, MediaAssetPtr>) {
    co_return;
}

double MusicController::replayGainFactor(const QString& text) {
    static const QRegularExpression number(QStringLiteral(R"([-+]?\d+(?:\.\d+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch()) {
        return 1.0;
    }
    const QString digits = match.captured();
    bool ok = false;
    double gain = digits.toDouble(&ok);
    if (!ok || !std::isfinite(gain)) {
        // Only a number too long for a double gets here; its sign says which end it clamps to.
        gain = digits.startsWith(u'-') ? -24.0 : 6.0;
    }
    return std::pow(10.0, std::clamp(gain, -24.0, 6.0) / 20.0);
}

QString MusicController::customEqFilter(const QList<double>& gains) {
    return eq_filter::customEqFilter(gains);
}
