// The eight sound files, synthesised: a plucked-string music loop on the pentatonic scale
// and seven short effects. 22,050 samples a second, 16-bit PCM, mono. The noise that
// excites the strings comes from a fixed-seed generator, so every run writes the same bytes.

#include "art.h"
#include "outputs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zindle::assetgen {
namespace {

constexpr int kRate = 22050;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Samples = std::vector<double>;

int ToSample(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Adds `source` into `mix` at `start`; with `wrap`, what runs past the end comes round to
// the beginning, so a loop has no seam.
void MixIn(Samples& mix, const Samples& source, int start, double gain, bool wrap) {
    const auto n = static_cast<int>(mix.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        int at = start + static_cast<int>(i);
        if (at >= n) {
            if (!wrap) break;
            at %= n;
        }
        mix[static_cast<std::size_t>(at)] += source[i] * gain;
    }
}

// A plucked string (Karplus-Strong): a burst of noise circulating in a delay line that
// loses its highs a little on every round.
Samples Pluck(double frequency, double seconds, double damping, Rng& rng) {
    const auto period = std::max<std::size_t>(2, static_cast<std::size_t>(std::lround(kRate / frequency)));
    Samples line(period);
    for (auto& v : line) v = rng.Range(-1.0, 1.0);
    Samples out(static_cast<std::size_t>(ToSample(seconds)));
    std::size_t at = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t next = (at + 1) % period;
        const double value = line[at];
        line[at] = damping * 0.5 * (line[at] + line[next]);
        out[i] = value;
        at = next;
    }
    // A short fade-in takes the click off the attack.
    for (std::size_t i = 0; i < std::min<std::size_t>(out.size(), 40); ++i) out[i] *= static_cast<double>(i) / 40.0;
    return out;
}

// A tone of sine partials with an attack and an exponential decay.
Samples Tone(double frequency, double seconds, double attack, double decay,
             std::initializer_list<std::pair<double, double>> partials, double bendTo = 0.0) {
    Samples out(static_cast<std::size_t>(ToSample(seconds)));
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = bendTo > 0.0 ? frequency + (bendTo - frequency) * (t / seconds) : frequency;
        phase += kTwoPi * f / kRate;
        double v = 0.0;
        for (const auto& [ratio, amp] : partials) v += amp * std::sin(phase * ratio);
        const double env = std::min(1.0, t / attack) * std::exp(-t / decay);
        out[i] = v * env;
    }
    // End at silence whatever the decay.
    const std::size_t tail = std::min<std::size_t>(out.size(), 220);
    for (std::size_t i = 0; i < tail; ++i) out[out.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(tail);
    return out;
}

// Filtered noise with a fast decay: knocks, clicks and clacks.
Samples Knock(double seconds, double decay, double smoothing, std::uint32_t seed) {
    Rng rng(seed);
    Samples out(static_cast<std::size_t>(ToSample(seconds)));
    double low = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        low += (rng.Range(-1.0, 1.0) - low) * smoothing;
        out[i] = low * std::exp(-t / decay);
    }
    return out;
}

Samples Bell(double frequency, double seconds) {
    return Tone(frequency, seconds, 0.003, seconds / 4.0, {{1.0, 1.0}, {2.76, 0.35}, {5.4, 0.12}});
}

std::vector<std::uint8_t> Wav(Samples samples) {
    // Normalise to a common peak, then 16-bit little-endian PCM.
    double peak = 0.0;
    for (double v : samples) peak = std::max(peak, std::abs(v));
    const double gain = peak > 0.0 ? 0.85 / peak : 0.0;
    std::vector<std::uint8_t> out;
    out.reserve(44 + samples.size() * 2);
    auto put32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&out](const char* four) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(four[i]));
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    tag("RIFF");
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(kRate);
    put32(kRate * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(dataBytes);
    for (double v : samples) {
        const long s = std::clamp(std::lround(v * gain * 32767.0), -32768L, 32767L);
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(s)));
    }
    return out;
}

// ---- the music loop ----------------------------------------------------------------------

Samples Music() {
    constexpr double kBeat = 60.0 / 96.0;
    constexpr int kBars = 8;
    Samples mix(static_cast<std::size_t>(ToSample(kBars * 4 * kBeat)));
    Rng rng(0x6A11u);
    // D major pentatonic from D4 up.
    const double scale[] = {62, 64, 66, 69, 71, 74, 76, 78, 81, 83, 86};
    struct Note {
        double beat;
        double length;
        int degree;
    };
    const Note melody[] = {
        {0, 1, 5},      {1, 0.5, 4},  {1.5, 0.5, 3}, {2, 1, 4},     {3, 1, 5},       // bar 1
        {4, 1.5, 6},    {5.5, 0.5, 5}, {6, 2, 3},                                     // bar 2
        {8, 1, 2},      {9, 0.5, 3},  {9.5, 0.5, 4}, {10, 1, 5},    {11, 1, 3},      // bar 3
        {12, 1, 2},     {13, 1, 1},   {14, 2, 0},                                     // bar 4
        {16, 1, 3},     {17, 1, 5},   {18, 1, 6},    {19, 1, 7},                      // bar 5
        {20, 1.5, 8},   {21.5, 0.5, 7}, {22, 1, 6},  {23, 1, 5},                      // bar 6
        {24, 0.5, 6},   {24.5, 0.5, 5}, {25, 1, 3},  {26, 1, 2},    {27, 0.5, 3}, {27.5, 0.5, 4},  // bar 7
        {28, 1, 2},     {29, 0.5, 1}, {29.5, 0.5, 2}, {30, 2, 0},                     // bar 8
    };
    for (const Note& n : melody) {
        const Samples string = Pluck(Midi(scale[n.degree]), n.length * kBeat + 1.2, 0.9965, rng);
        MixIn(mix, string, ToSample(n.beat * kBeat), 0.55, true);
        // A quiet grace note an octave up on the long notes, as a zither player would.
        if (n.length >= 1.5) {
            const Samples grace = Pluck(Midi(scale[n.degree] + 12), 0.8, 0.994, rng);
            MixIn(mix, grace, ToSample((n.beat + 0.5) * kBeat), 0.16, true);
        }
    }
    // Bass: root on the first beat, fifth on the third.
    const double roots[kBars] = {50, 47, 43, 45, 50, 47, 43, 50};
    for (int bar = 0; bar < kBars; ++bar) {
        const double beat = bar * 4.0;
        MixIn(mix, Pluck(Midi(roots[bar]), 2.6, 0.998, rng), ToSample(beat * kBeat), 0.45, true);
        MixIn(mix, Pluck(Midi(roots[bar] + 7), 2.0, 0.998, rng), ToSample((beat + 2) * kBeat), 0.3, true);
        // Broken chord above the bass on the off-beats.
        for (int k = 0; k < 4; ++k) {
            const double note = roots[bar] + 12 + (k % 2 == 0 ? 7 : 12) + (k == 3 ? 4 : 0);
            MixIn(mix, Pluck(Midi(note), 0.7, 0.993, rng), ToSample((beat + k + 0.5) * kBeat), 0.12, true);
        }
    }
    // A soft wood block on beats two and four.
    for (int beat = 1; beat < kBars * 4; beat += 2) {
        MixIn(mix, Knock(0.08, 0.012, 0.35, 0x3000u + static_cast<std::uint32_t>(beat)), ToSample(beat * kBeat), 0.10,
              true);
    }
    return mix;
}

// ---- effects ------------------------------------------------------------------------------

Samples RightTile() {
    Samples mix(static_cast<std::size_t>(ToSample(0.9)));
    const double notes[] = {74, 78, 81, 86};
    for (int i = 0; i < 4; ++i) MixIn(mix, Bell(Midi(notes[i]), 0.9 - i * 0.08), ToSample(i * 0.07), 1.0, false);
    return mix;
}

Samples RightWin() {
    Samples mix(static_cast<std::size_t>(ToSample(1.7)));
    const double run[] = {62, 66, 69, 74, 78, 81};
    for (int i = 0; i < 6; ++i) MixIn(mix, Bell(Midi(run[i]), 0.5), ToSample(i * 0.06), 0.8, false);
    for (double note : {74.0, 78.0, 81.0, 86.0}) {
        MixIn(mix, Tone(Midi(note), 1.3, 0.02, 0.5, {{1.0, 1.0}, {2.0, 0.3}, {3.0, 0.15}}), ToSample(0.38), 0.45, false);
    }
    Rng rng(0xF1A5u);
    for (int i = 0; i < 10; ++i) {
        MixIn(mix, Bell(Midi(rng.Range(90, 100)), 0.25), ToSample(0.45 + rng.Range(0.0, 0.9)), 0.22, false);
    }
    return mix;
}

Samples Wrong() {
    Samples mix(static_cast<std::size_t>(ToSample(0.75)));
    const std::initializer_list<std::pair<double, double>> buzz = {{1.0, 1.0}, {3.0, 0.33}, {5.0, 0.2}, {7.0, 0.14}};
    MixIn(mix, Tone(Midi(67), 0.3, 0.01, 0.25, buzz, Midi(66)), 0, 0.8, false);
    MixIn(mix, Tone(Midi(62), 0.42, 0.01, 0.3, buzz, Midi(59)), ToSample(0.3), 0.8, false);
    return mix;
}

Samples Pass() {
    Samples mix(static_cast<std::size_t>(ToSample(0.4)));
    for (int i = 0; i < 2; ++i) {
        MixIn(mix, Knock(0.12, 0.02, 0.25, 0x5A55u + static_cast<std::uint32_t>(i)), ToSample(i * 0.16), 0.8, false);
        MixIn(mix, Tone(i == 0 ? 820 : 620, 0.12, 0.001, 0.03, {{1.0, 1.0}}), ToSample(i * 0.16), 0.5, false);
    }
    return mix;
}

Samples Switch() {
    Samples mix(static_cast<std::size_t>(ToSample(0.09)));
    MixIn(mix, Knock(0.03, 0.004, 0.8, 0x51u), 0, 0.6, false);
    MixIn(mix, Tone(1250, 0.08, 0.001, 0.02, {{1.0, 1.0}, {2.0, 0.2}}), ToSample(0.01), 0.6, false);
    return mix;
}

Samples Select() {
    Samples mix(static_cast<std::size_t>(ToSample(0.13)));
    MixIn(mix, Knock(0.1, 0.01, 0.6, 0x7713u), 0, 0.9, false);
    MixIn(mix, Tone(2300, 0.1, 0.0005, 0.018, {{1.0, 1.0}, {1.5, 0.4}}), 0, 0.5, false);
    MixIn(mix, Tone(900, 0.1, 0.0005, 0.025, {{1.0, 1.0}}), 0, 0.35, false);
    return mix;
}

Samples Tick() {
    Samples mix(static_cast<std::size_t>(ToSample(0.15)));
    MixIn(mix, Tone(880, 0.14, 0.002, 0.05, {{1.0, 1.0}, {2.0, 0.25}}), 0, 0.9, false);
    MixIn(mix, Knock(0.02, 0.003, 0.9, 0x71Cu), 0, 0.3, false);
    return mix;
}

}  // namespace

std::vector<SoundFile> MakeSounds() {
    return {
        {"music", "majiang.wav", Wav(Music())},   {"zindle", "caizhong.wav", Wav(RightTile())},
        {"zindle", "caihu.wav", Wav(RightWin())}, {"zindle", "caicuo.wav", Wav(Wrong())},
        {"zindle", "bucai.wav", Wav(Pass())},     {"zindle", "qiehuan.wav", Wav(Switch())},
        {"zindle", "xuanpai.wav", Wav(Select())}, {"music", "tishi.wav", Wav(Tick())},
    };
}

}  // namespace zindle::assetgen
