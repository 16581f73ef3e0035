#pragma once

// Pickers whose answers the test scripts: each call takes the next queued answer (a path, a
// cancel or a failure, which throws); with nothing queued a call answers as a cancel. With a
// gate set, each call waits at it before answering, so a test can hold a picker open. Records
// which pickers were asked for, in order. UI thread.

#include "app/platform/pickers.h"

#include <QList>
#include <QPointer>

namespace testing_support {

class Gate;

class FakePickers : public Pickers {
public:
    enum class Kind { Folder, File };

    struct Answer {
        std::optional<QString> path;
        bool fails = false;
    };
    static Answer chosen(QString path) { return {std::move(path), false}; }
    static Answer cancelled() { return {}; }
    static Answer failure() { return {std::nullopt, true}; }

    void queue(Answer answer) { m_answers.append(std::move(answer)); }
    void holdAt(Gate* gate) { m_gate = gate; }

    // The pickers asked for, in call order, and the options of each file picker.
    const QList<Kind>& calls() const { return m_calls; }
    const QList<FilePickerOptions>& fileOptions() const { return m_fileOptions; }

    QCoro::Task<std::optional<QString>> pickFolder() override;
    QCoro::Task<std::optional<QString>> pickFile(FilePickerOptions options) override;

private:
    QCoro::Task<std::optional<QString>> answer(Kind kind);

    QList<Answer> m_answers;
    QList<Kind> m_calls;
    QList<FilePickerOptions> m_fileOptions;
    QPointer<Gate> m_gate;
};

} // namespace testing_support
