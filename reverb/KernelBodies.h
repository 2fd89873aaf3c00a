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

// Four registers of samples at a time, each summed over every tap in ascending order:
// four sums in flight hide the latency of each addition.
static inline void ConvolveBody(const int* index, const double* value, size_t count,
                                const double* now, int n, double* out) {
    int i = 0;
    for (; i + 4 * Lanes <= n; i += 4 * Lanes) {
        V a = Zero(), b = a, c = a, d = a;
        for (size_t t = 0; t < count; t++) {
            const double* from = now + i - index[t];
            const double h = value[t];
            a += Load(from) * h;
            b += Load(from + Lanes) * h;
            c += Load(from + 2 * Lanes) * h;
            d += Load(from + 3 * Lanes) * h;
        }
        Store(out + i, a);
        Store(out + i + Lanes, b);
        Store(out + i + 2 * Lanes, c);
        Store(out + i + 3 * Lanes, d);
    }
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
    for (; i + 4 * Lanes <= n; i += 4 * Lanes) {
        V a[4] = {Zero(), Zero(), Zero(), Zero()};
        for (size_t t = 0; t < count; t++) {
            const double* from = now + i - index[t];
            for (int r = 0; r < 4; r++)
                a[r] += Load(from + r * Lanes) * value[t];
        }
        V f[4];
        for (int r = 0; r < 4; r++) {
            a[r] = Load(weight + i + r * Lanes) * a[r];
            f[r] = Load(fading + i + r * Lanes);
        }
        for (size_t t = 0; t < previousCount; t++) {
            const double* from = now + i - previousIndex[t];
            for (int r = 0; r < 4; r++)
                a[r] += (Load(from + r * Lanes) * f[r]) * previousValue[t];
        }
        for (int r = 0; r < 4; r++)
            Store(out + i + r * Lanes, a[r]);
    }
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

#if KESTREL_LANES <= 4
// The network, for registers of at most four lanes (a wider set uses AVX2's).
//
// Within one call no line is read where the call wrote it (n is at most the shortest
// line), so every read of a stretch is known before the stretch starts. The filters'
// feed-forward part, the outputs and the lines' new inputs then run across time, a
// register of samples at once; only the filters' feedback runs sample by sample, with
// the four lines side by side in Parts registers. A block of Lanes samples is turned
// from lines-by-time into time-by-lines and back by transposing it.

constexpr int Parts = 4 / Lanes;
typedef long long VMask __attribute__((vector_size(8 * Lanes)));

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

static inline V Broadcast(double x) {
    return Zero() + x;
}

// m samples between a line (a ring of `length`, from `at`) and a flat array.
static inline void FromRing(double* flat, const double* line, int at, int length, int m) {
    const int first = length - at < m ? length - at : m;
    for (int part = 0, done = 0; part < 2; part++) {
        const double* from = part ? line - first : line + at;
        const int end = part ? m : first;
        int i = done;
        for (; i + Lanes <= end; i += Lanes)
            Store(flat + i, Load(from + i));
        for (; i < end; i++)
            flat[i] = from[i];
        done = end;
    }
}

static inline void ToRing(double* line, const double* flat, int at, int length, int m) {
    const int first = length - at < m ? length - at : m;
    for (int part = 0, done = 0; part < 2; part++) {
        double* to = part ? line - first : line + at;
        const int end = part ? m : first;
        int i = done;
        for (; i + Lanes <= end; i += Lanes)
            Store(to + i, Load(flat + i));
        for (; i < end; i++)
            to[i] = flat[i];
        done = end;
    }
}

// One sample's outputs and line inputs from the four filtered reads, for one sample
// (T = double) or a register of samples (T = V), in the plain code's order.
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

static inline void NetworkBody(SKestrelNetworkBlock* k, const double* inL, const double* inR,
                               double* outL, double* outR, int n) {
    constexpr int Stretch = 128;
    // Each line's reads after the two before the stretch, and then what it is fed.
    double read[4][Stretch + 2], fed[4][Stretch];
    const double c0 = k->B0, c1 = k->B1, c2 = k->B2, d1 = k->A1, d2 = k->A2;
    double gain = k->Gain, feedback = k->Feedback;
    const double gainTarget = k->GainTarget, feedbackTarget = k->FeedbackTarget;
    for (int done = 0; done < n;) {
        const int m = n - done < Stretch ? n - done : Stretch;
        for (int j = 0; j < 4; j++) {
            read[j][0] = k->X2[j];
            read[j][1] = k->X1[j];
            FromRing(read[j] + 2, k->Line[j], k->Position[j], k->Length[j], m);
            k->X2[j] = read[j][m];
            k->X1[j] = read[j][m + 1];
        }
        const bool settled = gain == gainTarget && feedback == feedbackTarget;
        V y1[Parts], y2[Parts];
        for (int p = 0; p < Parts; p++) {
            y1[p] = Load(k->Y1 + p * Lanes);
            y2[p] = Load(k->Y2 + p * Lanes);
        }
        int i = 0;
        for (; i + Lanes <= m; i += Lanes) {
            V t[Parts][Lanes]; // lines by time, then time by lines, then back
            for (int j = 0; j < 4; j++) {
                const double* v = read[j] + 2 + i;
                t[j / Lanes][j % Lanes] = (c0 * Load(v) + c1 * Load(v - 1)) + c2 * Load(v - 2);
            }
            for (int p = 0; p < Parts; p++)
                Transpose(t[p]);
            V s, g;
            if (settled) {
                s = Broadcast(gain * 0.5);
                g = Broadcast(feedback);
            } else {
                for (int r = 0; r < Lanes; r++) {
                    Glide(gain, gainTarget);
                    s[r] = gain * 0.5;
                    Glide(feedback, feedbackTarget);
                    g[r] = feedback;
                }
            }
            for (int r = 0; r < Lanes; r++) {
                for (int p = 0; p < Parts; p++) {
                    const V y = t[p][r] - d1 * y1[p] - d2 * y2[p];
                    y2[p] = y1[p];
                    y1[p] = y;
                    t[p][r] = y;
                }
            }
            V o[4], out[2], into[4];
            for (int p = 0; p < Parts; p++) {
                Transpose(t[p]);
                for (int q = 0; q < Lanes; q++)
                    o[p * Lanes + q] = t[p][q];
            }
            NetworkMix<V>(o, s, g, Load(inL + done + i), Load(inR + done + i), out, into);
            Store(outL + done + i, out[0]);
            Store(outR + done + i, out[1]);
            for (int j = 0; j < 4; j++)
                Store(fed[j] + i, into[j]);
        }
        for (int p = 0; p < Parts; p++) {
            Store(k->Y1 + p * Lanes, y1[p]);
            Store(k->Y2 + p * Lanes, y2[p]);
        }
        for (; i < m; i++) { // what is left of the stretch, sample by sample
            Glide(gain, gainTarget);
            Glide(feedback, feedbackTarget);
            double o[4], out[2], into[4];
            for (int j = 0; j < 4; j++) {
                const double* v = read[j] + 2 + i;
                o[j] = ((c0 * v[0] + c1 * v[-1]) + c2 * v[-2]) - d1 * k->Y1[j] - d2 * k->Y2[j];
                k->Y2[j] = k->Y1[j];
                k->Y1[j] = o[j];
            }
            NetworkMix<double>(o, gain * 0.5, feedback, inL[done + i], inR[done + i], out, into);
            outL[done + i] = out[0];
            outR[done + i] = out[1];
            for (int j = 0; j < 4; j++)
                fed[j][i] = into[j];
        }
        for (int j = 0; j < 4; j++) {
            ToRing(k->Line[j], fed[j], k->Position[j], k->Length[j], m);
            k->Position[j] = (k->Position[j] + m) % k->Length[j];
        }
        done += m;
    }
    k->Gain = gain;
    k->Feedback = feedback;
}

static inline constexpr SKestrelKernels Table(const char* name) {
    return {name, ConvolveBody, FadeBody, NetworkBody};
}
#endif
