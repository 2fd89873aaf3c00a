// The kernels' bodies, included once per instruction set inside a namespace of its own
// (KernelsSse2.cpp, KernelsAvx2.cpp), after defining KESTREL_LANES: the doubles one
// register holds there (2 or 4). Nothing here may use a library function, and every
// function is internal to its file: an inline function compiled for AVX2 could
// otherwise be the one the linker keeps for the SSE2 build too.
//
// V is one register of doubles. Its operations are lane by lane, each the same IEEE
// operation as on one double, so each lane's result is the plain code's.

constexpr int Lanes = KESTREL_LANES;
typedef double V __attribute__((vector_size(8 * Lanes)));

// Every function here is internal to its file, so how a V passes between them is no
// interface: the warning that SSE2 would pass a wider one otherwise than AVX does not
// apply.
#pragma GCC diagnostic ignored "-Wpsabi"

static inline V Load(const double* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

static inline void Store(double* p, V v) {
    __builtin_memcpy(p, &v, sizeof v);
}

static inline V Zero() {
    V v;
    for (int k = 0; k < Lanes; k++)
        v[k] = 0.0;
    return v;
}

// The sum of one sample over the taps, as the plain code computes it.
static inline double TapSum(const int* index, const double* value, size_t count,
                            const double* now) {
    double v = 0.0;
    for (size_t t = 0; t < count; t++)
        v += now[-index[t]] * value[t];
    return v;
}

// Four registers of samples from `now` (out[0] onwards), each summed over every tap in
// ascending order: four sums in flight hide the latency of each addition. Crossfading
// (weight not null), each sum is then weighed and the previous taps added, as Fade does.
__attribute__((always_inline)) static inline void
SumGroup(const int* index, const double* value, size_t count, const int* previousIndex,
         const double* previousValue, size_t previousCount, const double* now, const double* weight,
         const double* fading, double* out) {
    V a = Zero(), b = a, c = a, d = a;
    for (size_t t = 0; t < count; t++) {
        const double* x = now - index[t];
        const double h = value[t];
        a += Load(x) * h;
        b += Load(x + Lanes) * h;
        c += Load(x + 2 * Lanes) * h;
        d += Load(x + 3 * Lanes) * h;
    }
    if (weight) {
        a = Load(weight) * a;
        b = Load(weight + Lanes) * b;
        c = Load(weight + 2 * Lanes) * c;
        d = Load(weight + 3 * Lanes) * d;
        const V fa = Load(fading), fb = Load(fading + Lanes), fc = Load(fading + 2 * Lanes),
                fd = Load(fading + 3 * Lanes);
        for (size_t t = 0; t < previousCount; t++) {
            const double* x = now - previousIndex[t];
            const double h = previousValue[t];
            a += (Load(x) * fa) * h;
            b += (Load(x + Lanes) * fb) * h;
            c += (Load(x + 2 * Lanes) * fc) * h;
            d += (Load(x + 3 * Lanes) * fd) * h;
        }
    }
    Store(out, a);
    Store(out + Lanes, b);
    Store(out + 2 * Lanes, c);
    Store(out + 3 * Lanes, d);
}

static inline void ConvolveBody(const int* index, const double* value, size_t count,
                                const double* now, int n, double* out) {
    int i = 0;
    for (; i + 4 * Lanes <= n; i += 4 * Lanes)
        SumGroup(index, value, count, nullptr, nullptr, 0, now + i, nullptr, nullptr, out + i);
    for (; i + Lanes <= n; i += Lanes) {
        V a = Zero();
        for (size_t t = 0; t < count; t++)
            a += Load(now + i - index[t]) * value[t];
        Store(out + i, a);
    }
    for (; i < n; i++)
        out[i] = TapSum(index, value, count, now + i);
}

// The crossfade, the same way: the current taps' sum weighed, then the previous taps.
static inline void FadeBody(const int* index, const double* value, size_t count,
                            const int* previousIndex, const double* previousValue,
                            size_t previousCount, const double* now, int n, const double* weight,
                            const double* fading, double* out) {
    int i = 0;
    for (; i + 4 * Lanes <= n; i += 4 * Lanes)
        SumGroup(index, value, count, previousIndex, previousValue, previousCount, now + i,
                 weight + i, fading + i, out + i);
    for (; i + Lanes <= n; i += Lanes) {
        V a = Zero();
        for (size_t t = 0; t < count; t++)
            a += Load(now + i - index[t]) * value[t];
        a = Load(weight + i) * a;
        const V f = Load(fading + i);
        for (size_t t = 0; t < previousCount; t++)
            a += (Load(now + i - previousIndex[t]) * f) * previousValue[t];
        Store(out + i, a);
    }
    for (; i < n; i++) {
        double v = weight[i] * TapSum(index, value, count, now + i);
        for (size_t t = 0; t < previousCount; t++)
            v += (now[i - previousIndex[t]] * fading[i]) * previousValue[t];
        out[i] = v;
    }
}

// Moves current towards target by 0.0004 × (distance + 0.1), never past it.
static inline void Glide(double& current, double target) {
    if (current == target) return;
    const double step = 0.0004 * ((target > current ? target - current : current - target) + 0.1);
    if (current < target) {
        current += step;
        if (current > target) current = target;
    } else {
        current -= step;
        if (current < target) current = target;
    }
}

// The network. Within one call no line is read where the call wrote it (n is at most
// the shortest line), so every read of a stretch is known before the stretch starts.
// The filters' feed-forward part, the outputs and the lines' new inputs then run across
// time, a register of samples at once; only the filters' feedback runs sample by
// sample, with the four lines side by side in Parts registers. A group of Lanes
// samples is turned from lines-by-time into time-by-lines and back by transposing it.

constexpr int Parts = 4 / Lanes;
constexpr int Stretch = 128;
typedef long long VMask __attribute__((vector_size(8 * Lanes)));

static inline V Broadcast(double x) {
    V v;
    for (int k = 0; k < Lanes; k++)
        v[k] = x;
    return v;
}

// rows[r] lane q becomes rows[q] lane r.
static inline void Transpose(V* rows) {
#if KESTREL_LANES == 4
    const V a = __builtin_shuffle(rows[0], rows[1], VMask{0, 4, 2, 6});
    const V b = __builtin_shuffle(rows[0], rows[1], VMask{1, 5, 3, 7});
    const V c = __builtin_shuffle(rows[2], rows[3], VMask{0, 4, 2, 6});
    const V d = __builtin_shuffle(rows[2], rows[3], VMask{1, 5, 3, 7});
    rows[0] = __builtin_shuffle(a, c, VMask{0, 1, 4, 5});
    rows[1] = __builtin_shuffle(b, d, VMask{0, 1, 4, 5});
    rows[2] = __builtin_shuffle(a, c, VMask{2, 3, 6, 7});
    rows[3] = __builtin_shuffle(b, d, VMask{2, 3, 6, 7});
#else
    const V a = __builtin_shuffle(rows[0], rows[1], VMask{0, 2});
    rows[1] = __builtin_shuffle(rows[0], rows[1], VMask{1, 3});
    rows[0] = a;
#endif
}

// m samples between a line (a ring of `length`, from `at`) and a flat array, either way.
static inline void RingCopy(double* line, double* flat, int at, int length, int m, bool toLine) {
    const int first = length - at < m ? length - at : m;
    for (int part = 0, done = 0; part < 2; part++) {
        double* ring = part ? line - first : line + at;
        const double* from = toLine ? flat : ring;
        double* to = toLine ? ring : flat;
        const int end = part ? m : first;
        int i = done;
        for (; i + Lanes <= end; i += Lanes)
            Store(to + i, Load(from + i));
        for (; i < end; i++)
            to[i] = from[i];
        done = end;
    }
}

// One sample's outputs and line inputs from the four filtered reads, for one sample
// (T = double) or a group of samples (T = V), in the plain code's order.
template <typename T>
static inline void NetworkMix(const T* o, T s, T g, T l, T r, T* out, T* into) {
    out[0] = (o[0] + o[2]) * s;
    out[1] = (o[1] + o[3]) * s;
    const T c = (o[0] + o[1] + o[2] + o[3]) * (-0.5 * g);
    into[0] = (g * o[0] + l) + c;
    into[1] = (g * o[1] + r) + c;
    into[2] = (g * o[2] + l) + c;
    into[3] = (g * o[3] + r) + c;
}

// The network alone (room null), or the whole room: the network fed from the inputs'
// histories `Back` samples ago, the taps of [convolver × 2 + side] summed as
// ConvolveBody sums them, and out = ((left input's taps + right input's) + network's) ×
// 0.333 for each side, in one pass over the block: no arrays between the convolvers,
// the network and the mix. A group of four registers of samples runs the network a
// register of samples at a time, one side's taps after each (the processor can then
// run sums while the filters' feedback waits, though measured it mostly does not: the
// two together cost about what they cost apart). The filters' and glides' state stays
// in locals: in memory, each step of the feedback would wait for a store.
static inline void Stretches(SKestrelNetworkBlock* k, const SKestrelRoomBlock* room,
                             const double* inL, const double* inR, double* outL, double* outR,
                             int n) {
    constexpr int Group = 4 * Lanes;
    double read[4][Stretch + 2]; // each line's reads, after the two before the stretch
    double fed[4][Stretch];      // what each line is fed, where the stretch wraps it
    const double c0 = k->B0, c1 = k->B1, c2 = k->B2, d1 = k->A1, d2 = k->A2;
    double gain = k->Gain, feedback = k->Feedback;
    const double gainTarget = k->GainTarget, feedbackTarget = k->FeedbackTarget;
    if (room) {
        inL = room->Now[0] - room->Back;
        inR = room->Now[1] - room->Back;
    }
    for (int done = 0; done < n;) {
        const int m = n - done < Stretch ? n - done : Stretch;
        for (int j = 0; j < 4; j++) {
            read[j][0] = k->X2[j];
            read[j][1] = k->X1[j];
            RingCopy(k->Line[j], read[j] + 2, k->Position[j], k->Length[j], m, false);
            k->X2[j] = read[j][m];
            k->X1[j] = read[j][m + 1];
        }
        // A line the stretch does not wrap is fed in place: its reads were taken above.
        double* feed[4];
        for (int j = 0; j < 4; j++)
            feed[j] = k->Position[j] + m <= k->Length[j] ? k->Line[j] + k->Position[j] : fed[j];
        const bool settled = gain == gainTarget && feedback == feedbackTarget;
        V y1[Parts], y2[Parts];
        for (int p = 0; p < Parts; p++) {
            y1[p] = Load(k->Y1 + p * Lanes);
            y2[p] = Load(k->Y2 + p * Lanes);
        }
        const double* l = inL + done;
        const double* r = inR + done;
        double* oL = outL + done;
        double* oR = outR + done;
        const double* now[2] = {};
        const double *weight = nullptr, *fading = nullptr;
        if (room) {
            now[0] = room->Now[0] + done, now[1] = room->Now[1] + done;
            if (room->Weight) weight = room->Weight + done, fading = room->Fading + done;
        }

        // Lanes samples of the network from `at`.
        auto lines = [&](int at) __attribute__((always_inline)) {
            V t[Parts][Lanes]; // lines by time, then time by lines, then back
            for (int j = 0; j < 4; j++) {
                const double* v = read[j] + 2 + at;
                t[j / Lanes][j % Lanes] = (c0 * Load(v) + c1 * Load(v - 1)) + c2 * Load(v - 2);
            }
            for (int p = 0; p < Parts; p++)
                Transpose(t[p]);
            V s, g;
            if (settled) {
                s = Broadcast(gain * 0.5);
                g = Broadcast(feedback);
            } else {
                double scale[Lanes], loop[Lanes];
                for (int q = 0; q < Lanes; q++) {
                    Glide(gain, gainTarget);
                    scale[q] = gain * 0.5;
                    Glide(feedback, feedbackTarget);
                    loop[q] = feedback;
                }
                s = Load(scale);
                g = Load(loop);
            }
            for (int q = 0; q < Lanes; q++) {
                for (int p = 0; p < Parts; p++) {
                    const V y = t[p][q] - d1 * y1[p] - d2 * y2[p];
                    y2[p] = y1[p];
                    y1[p] = y;
                    t[p][q] = y;
                }
            }
            V o[4], out[2], into[4];
            for (int p = 0; p < Parts; p++) {
                Transpose(t[p]);
                for (int q = 0; q < Lanes; q++)
                    o[p * Lanes + q] = t[p][q];
            }
            NetworkMix<V>(o, s, g, Load(l + at), Load(r + at), out, into);
            Store(oL + at, out[0]);
            Store(oR + at, out[1]);
            for (int j = 0; j < 4; j++)
                Store(feed[j] + at, into[j]);
        };
        // One side's taps over the Group samples from `at`.
        auto taps = [&](int side, int at, double* sums) __attribute__((always_inline)) {
            SumGroup(room->Index[side], room->Value[side], room->Count[side],
                     room->PreviousIndex[side], room->PreviousValue[side],
                     room->PreviousCount[side], now[side / 2] + at, weight ? weight + at : nullptr,
                     weight ? fading + at : nullptr, sums);
        };

        int i = 0;
        for (; i + Group <= m; i += Group) {
            double sums[4][Group];
#pragma GCC unroll 4
            for (int side = 0; side < 4; side++) {
                lines(i + side * Lanes);
                if (room) taps(side, i, sums[side]);
            }
            if (room) {
                for (int at = 0; at < Group; at += Lanes) {
                    Store(oL + i + at,
                          ((Load(sums[0] + at) + Load(sums[2] + at)) + Load(oL + i + at)) * 0.333);
                    Store(oR + i + at,
                          ((Load(sums[1] + at) + Load(sums[3] + at)) + Load(oR + i + at)) * 0.333);
                }
            }
        }
        const int grouped = i;
        for (; i + Lanes <= m; i += Lanes)
            lines(i);
        double y1s[4], y2s[4];
        for (int p = 0; p < Parts; p++) {
            Store(y1s + p * Lanes, y1[p]);
            Store(y2s + p * Lanes, y2[p]);
        }
        for (; i < m; i++) { // what is left of the stretch, sample by sample
            Glide(gain, gainTarget);
            Glide(feedback, feedbackTarget);
            double o[4], out[2], into[4];
            for (int j = 0; j < 4; j++) {
                const double* v = read[j] + 2 + i;
                o[j] = ((c0 * v[0] + c1 * v[-1]) + c2 * v[-2]) - d1 * y1s[j] - d2 * y2s[j];
                y2s[j] = y1s[j];
                y1s[j] = o[j];
            }
            NetworkMix<double>(o, gain * 0.5, feedback, l[i], r[i], out, into);
            oL[i] = out[0];
            oR[i] = out[1];
            for (int j = 0; j < 4; j++)
                feed[j][i] = into[j];
        }
        for (int at = grouped; room && at < m; at++) {
            double sum[4];
            for (int side = 0; side < 4; side++) {
                const double* from = now[side / 2] + at;
                sum[side] = TapSum(room->Index[side], room->Value[side], room->Count[side], from);
                if (!weight) continue;
                sum[side] = weight[at] * sum[side];
                for (size_t t = 0; t < room->PreviousCount[side]; t++)
                    sum[side] += (from[-room->PreviousIndex[side][t]] * fading[at]) *
                                 room->PreviousValue[side][t];
            }
            oL[at] = ((sum[0] + sum[2]) + oL[at]) * 0.333;
            oR[at] = ((sum[1] + sum[3]) + oR[at]) * 0.333;
        }
        for (int j = 0; j < 4; j++) {
            k->Y1[j] = y1s[j];
            k->Y2[j] = y2s[j];
            if (feed[j] == fed[j])
                RingCopy(k->Line[j], fed[j], k->Position[j], k->Length[j], m, true);
            k->Position[j] = (k->Position[j] + m) % k->Length[j];
        }
        done += m;
    }
    k->Gain = gain;
    k->Feedback = feedback;
}

static inline void NetworkBody(SKestrelNetworkBlock* k, const double* inL, const double* inR,
                               double* outL, double* outR, int n) {
    Stretches(k, nullptr, inL, inR, outL, outR, n);
}

static inline void RoomBody(SKestrelNetworkBlock* k, const SKestrelRoomBlock* room, double* outL,
                            double* outR, int n) {
    Stretches(k, room, nullptr, nullptr, outL, outR, n);
}

typedef float F __attribute__((vector_size(4 * Lanes)));

static inline void WidenBody(const float* from, double* to, int n) {
    int i = 0;
    for (; i + Lanes <= n; i += Lanes) {
        F f;
        __builtin_memcpy(&f, from + i, sizeof f);
        Store(to + i, __builtin_convertvector(f, V));
    }
    for (; i < n; i++)
        to[i] = from[i];
}

typedef int FBits __attribute__((vector_size(4 * Lanes)));

// A float below the smallest normal one is written as a zero of its sign: the next
// plug-in in a host's chain would otherwise compute on subnormals for the whole of a
// tail's fading end. Told by its bits, whatever the processor's mode.
static inline void NarrowBody(const double* from, float* to, int n) {
    int i = 0;
    const FBits exponent = FBits{} + 0x7f800000, magnitude = FBits{} + 0x7fffffff;
    for (; i + Lanes <= n; i += Lanes) {
        FBits bits;
        const F f = __builtin_convertvector(Load(from + i), F);
        __builtin_memcpy(&bits, &f, sizeof f);
        const FBits subnormal = (bits & exponent) == 0;
        bits &= ~(subnormal & magnitude);
        __builtin_memcpy(to + i, &bits, sizeof bits);
    }
    for (; i < n; i++) {
        const float f = static_cast<float>(from[i]);
        unsigned bits;
        __builtin_memcpy(&bits, &f, sizeof f);
        if ((bits & 0x7f800000u) == 0) bits &= 0x80000000u;
        __builtin_memcpy(to + i, &bits, sizeof bits);
    }
}

// x − x is 0 exactly where x is finite (infinities and NaN give NaN); the others keep
// their bits, denormals included.
static inline void CleanBody(const double* from, double* to, int n) {
    int i = 0;
    for (; i + Lanes <= n; i += Lanes) {
        const V x = Load(from + i);
        const VMask finite = (x - x) == Zero();
        Store(to + i, reinterpret_cast<V>(reinterpret_cast<VMask>(x) & finite));
    }
    for (; i < n; i++)
        to[i] = from[i] - from[i] == 0.0 ? from[i] : 0.0;
}

// A sample is sound when its magnitude's bits, less one, fall below the largest finite
// value's: finite and not zero. Or-ed over registers, so that a silent block is read at
// the speed of memory.
template <typename T, typename U, U Magnitude, U Finite>
static inline bool SilentBody(const T* x, int n) {
    typedef U W __attribute__((vector_size(8 * Lanes)));
    constexpr int Step = static_cast<int>(sizeof(W) / sizeof(T));
    // Silence is nearly always zeros: their magnitudes or-ed are zero, at two operations
    // a register. Anything else is looked at by the rule, sample by sample.
    W magnitudes = W{};
    int i = 0;
    for (; i + Step <= n; i += Step) {
        W bits;
        __builtin_memcpy(&bits, x + i, sizeof bits);
        magnitudes |= bits & Magnitude;
    }
    U all = 0;
    for (int k = 0; k < Step; k++)
        all |= magnitudes[k];
    for (; i < n; i++) {
        U bits;
        __builtin_memcpy(&bits, x + i, sizeof bits);
        all |= bits & Magnitude;
    }
    if (all == 0) return true;
    W sound = W{};
    i = 0;
    for (; i + Step <= n; i += Step) {
        W bits;
        __builtin_memcpy(&bits, x + i, sizeof bits);
        sound |= reinterpret_cast<W>(((bits & Magnitude) - 1) < Finite);
    }
    U any = 0;
    for (int k = 0; k < Step; k++)
        any |= sound[k];
    for (; i < n; i++) {
        U bits;
        __builtin_memcpy(&bits, x + i, sizeof bits);
        any |= ((bits & Magnitude) - 1) < Finite;
    }
    return any == 0;
}

static inline bool SilentFloatsBody(const float* x, int n) {
    return SilentBody<float, unsigned, 0x7fffffffu, 0x7f7fffffu>(x, n);
}

static inline bool SilentDoublesBody(const double* x, int n) {
    return SilentBody<double, unsigned long long, 0x7fffffffffffffffull, 0x7fefffffffffffffull>(x,
                                                                                                n);
}

static inline constexpr SKestrelKernels Table(const char* name) {
    return {name,      ConvolveBody, FadeBody,  NetworkBody,      RoomBody,
            WidenBody, NarrowBody,   CleanBody, SilentFloatsBody, SilentDoublesBody};
}
