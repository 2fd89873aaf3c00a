#include "RoomMeasures.h"

#include <algorithm>
#include <cmath>

namespace {

// The seconds a fall of 60 dB takes, at the least-squares slope of the decay curve
// (dB against frame) between two levels; 0 when the curve never gets that low.
double SixtyDbTime(const std::vector<double>& decay, double from, double to, int rate) {
    double n = 0, st = 0, sd = 0, stt = 0, std_ = 0;
    bool reached = false;
    for (size_t i = 0; i < decay.size(); i++) {
        if (decay[i] > from) continue;
        if (decay[i] < to) {
            reached = true;
            break;
        }
        const double t = static_cast<double>(i) / rate;
        n += 1, st += t, sd += decay[i], stt += t * t, std_ += t * decay[i];
    }
    const double denominator = n * stt - st * st;
    if (!reached || n < 2 || denominator <= 0) return 0;
    const double slope = (n * std_ - st * sd) / denominator; // dB a second
    return slope < 0 ? -60.0 / slope : 0;
}

} // namespace

SRoomMeasures MeasureRoom(const std::vector<float>& response, int sampleRate) {
    SRoomMeasures m;
    if (response.empty() || sampleRate <= 0) return m;
    // Backward integration: the energy still to come, in dB of the whole.
    std::vector<double> decay(response.size());
    double energy = 0;
    for (size_t i = response.size(); i-- > 0;) {
        energy += static_cast<double>(response[i]) * response[i];
        decay[i] = energy;
    }
    if (energy <= 0) return m;
    for (double& d : decay)
        d = d > 0 ? 10 * std::log10(d / energy) : -400;
    m.T30 = SixtyDbTime(decay, -5, -35, sampleRate);
    m.Edt = SixtyDbTime(decay, 0, -10, sampleRate);
    // Arrivals are single samples of the early taps, and silence lies between them: the
    // direct sound is the first sample that is not silent, the first reflection the next
    // one after a silent gap. (Levels would mislead: a loud late tail or a quiet direct
    // sound moves a threshold drawn from the peak.)
    const float floor = 1e-7f;
    auto loud = [&](size_t i) { return std::fabs(response[i]) > floor; };
    size_t direct = 0;
    while (direct < response.size() && !loud(direct))
        direct++;
    size_t next = direct;
    while (next < response.size() && loud(next)) // the direct sound's own samples
        next++;
    while (next < response.size() && !loud(next))
        next++;
    if (next < response.size()) m.FirstReflection = static_cast<double>(next - direct) / sampleRate;
    return m;
}
