#include "support/fake_pickers.h"

#include "support/gate.h"

#include <stdexcept>

namespace testing_support {

QCoro::Task<std::optional<QString>> FakePickers::pickFolder() {
    return answer(Kind::Folder);
}

QCoro::Task<std::optional<QString>> FakePickers::pickFile(FilePickerOptions options) {
    m_fileOptions.append(std::move(options));
    return answer(Kind::File);
}

QCoro::Task<std::optional<QString>> FakePickers::answer(Kind kind) {
    m_calls.append(kind);
    // Taken at the call, so that answers go to calls in call order even when held at the gate.
    const Answer next = m_answers.isEmpty() ? cancelled() : m_answers.takeFirst();
    if (QPointer<Gate> gate = m_gate) {
        co_await gate->wait();
    }
    if (next.fails) {
        throw std::runtime_error("the fake picker failed");
    }
    co_return next.path;
}

} // namespace testing_support
