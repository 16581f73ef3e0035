/*
 * Cuts a stream of samples into overlapping windows and appends one row of band levels to a byte
 * array for each. push computes what it can and keeps the rest, finish fills up the last windows
 * with silence, and both hand a full window to analyse through input_. The band edges are computed
 * once and shared by the analysis and the frequency lookups, so they agree on where a band begins.
 * finish belongs after the last push, because the silence it adds stays in the pending samples.
 */
#include "host/platform/spectrum_analyser.h"

extern "C" {
#include <libavutil/tx.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

constexpr double kFloorDb = -60.0;

// The first FFT bin of each band, and one past the last bin; every band holds at least one bin.
const std::array<int, SpectrumAnalyser::kBands + 1>& bandEdges() {
    static const auto edges = [] {
        std::array<int, SpectrumAnalyser::kBands + 1> bins{};
        const double ratio = SpectrumAnalyser::kHighestHz / SpectrumAnalyser::kLowestHz;
        for (int b = 0; b < SpectrumAnalyser::kBands; ++b) {
            const double hertz =
                SpectrumAnalyser::kLowestHz * std::pow(ratio, double(b) / SpectrumAnalyser::kBands);
            const int bin =
                int(std::lround(hertz * SpectrumAnalyser::kWindow / SpectrumAnalyser::kSampleRate));
            // Low bands are narrower than a bin, so rounding alone would repeat bins. Band 0
            // starts at 40 * 2048 / 22050 = 3.7, bin 4; band 1 rounds to 4 as well and is moved to
            // 5.
            bins[b] = b == 0 ? bin : std::max(bin, bins[b - 1] + 1);
        }
        bins[SpectrumAnalyser::kBands] = SpectrumAnalyser::kWindow / 2 + 1;
        return bins;
    }();
    return edges;
}

} // namespace

// The pending samples start with half a window of zeros, which puts the centre of frame 0 on the
// first real sample. The cap is at least one frame.
SpectrumAnalyser::SpectrumAnalyser(std::int64_t maxFrames)
    : maxFrames_(std::max<std::int64_t>(maxFrames, 1)), window_(kWindow),
      pending_(kWindow / 2, 0.0F), input_(kWindow), spectrum_(2 * (kWindow / 2 + 1)) {
    const float scale = 1.0F;
    // The unaligned flag is needed because the buffers are plain vectors, without the alignment
    // the transform may otherwise expect.
    if (av_tx_init(&tx_, &transform_, AV_TX_FLOAT_RDFT, 0, kWindow, &scale, AV_TX_UNALIGNED) < 0 ||
        tx_ == nullptr) {
        throw std::runtime_error("the spectrum transform could not be made");
    }
    for (int i = 0; i < kWindow; ++i) {
        window_[i] = float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kWindow));
    }
    bytes_.reserve(5 + kBands * 256);
    // The header is written once, ahead of any level: 40000 is 0x9C40, so the bytes are 00 00 9C
    // 40, then 32 for the bands.
    bytes_.append(char((kFrameMicros >> 24) & 0xFF));
    bytes_.append(char((kFrameMicros >> 16) & 0xFF));
    bytes_.append(char((kFrameMicros >> 8) & 0xFF));
    bytes_.append(char(kFrameMicros & 0xFF));
    bytes_.append(char(kBands));
}

SpectrumAnalyser::~SpectrumAnalyser() {
    av_tx_uninit(&tx_);
}

void SpectrumAnalyser::push(const float* samples, int count) {
    if (count <= 0 || !wantsMore()) {
        return;
    }
    samplesIn_ += count;
    pending_.insert(pending_.end(), samples, samples + count);
    std::size_t start = 0;
    // Windows advance by 882 samples but span 2048, so neighbours share 1166. The used samples are
    // erased once after the loop rather than after each frame.
    while (pending_.size() - start >= std::size_t(kWindow) && wantsMore()) {
        std::copy_n(pending_.begin() + std::ptrdiff_t(start), kWindow, input_.begin());
        analyse();
        start += kHop;
    }
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(start));
}

QByteArray SpectrumAnalyser::finish() {
    if (samplesIn_ == 0) {
        return {};
    }
    // Frame k stands at sample k * kHop; every frame that starts inside the input is made.
    const std::int64_t wanted = std::min<std::int64_t>((samplesIn_ + kHop - 1) / kHop, maxFrames_);
    const std::vector<float> silence(kHop, 0.0F);
    while (std::int64_t(frames_) < wanted) {
        pending_.insert(pending_.end(), silence.begin(), silence.end());
        while (pending_.size() >= std::size_t(kWindow) && std::int64_t(frames_) < wanted) {
            std::copy_n(pending_.begin(), kWindow, input_.begin());
            analyse();
            pending_.erase(pending_.begin(), pending_.begin() + kHop);
        }
    }
    return bytes_;
}

// Works on input_ in place, which is why callers copy the window there: the pending samples are
// needed unchanged by the next frames.
void SpectrumAnalyser::analyse() {
    for (int i = 0; i < kWindow; ++i) {
        input_[i] *= window_[i];
    }
    transform_(tx_, spectrum_.data(), input_.data(), sizeof(float));
    // A full-scale sine on a bin puts (N/4)^2 into it and a quarter of that into each neighbour.
    constexpr double reference = 1.5 * (kWindow / 4.0) * (kWindow / 4.0);
    const auto& edges = bandEdges();
    for (int b = 0; b < kBands; ++b) {
        double power = 0.0;
        for (int bin = edges[b]; bin < edges[b + 1]; ++bin) {
            const double re = spectrum_[2 * bin];
            const double im = spectrum_[2 * bin + 1];
            power += re * re + im * im;
        }
        // Silence has no logarithm and takes the floor. Otherwise -60 dB gives 0, -30 dB gives 0.5
        // and byte 128, and 0 dB or more gives 255.
        const double db = power > 0.0 ? 10.0 * std::log10(power / reference) : kFloorDb;
        const double level = std::clamp((db - kFloorDb) / -kFloorDb, 0.0, 1.0);
        bytes_.append(char(std::lround(level * 255.0)));
    }
    ++frames_;
}

int SpectrumAnalyser::bandOf(double hertz) {
    const double bin = hertz * kWindow / kSampleRate;
    const auto& edges = bandEdges();
    int band = 0;
    for (int b = 1; b < kBands; ++b) {
        // A bin reaches half a bin to either side of its centre. 50 Hz lies at 4.64, and 5.14
        // passes edge 5 but not 6, so the answer is band 1.
        if (bin + 0.5 >= edges[b]) {
            band = b;
        }
    }
    return band;
}

double SpectrumAnalyser::bandLowHz(int band) {
    // kBands itself is allowed, so the upper edge of the last band can be asked for.
    const int b = std::clamp(band, 0, kBands);
    return (bandEdges()[b] - 0.5) * kSampleRate / kWindow;
}
