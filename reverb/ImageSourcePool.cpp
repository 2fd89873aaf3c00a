#include "reverb/ImageSourcePool.h"
#include "reverb/ImageSource.h"

#include <new>

struct CImageSourcePool::SSlot {
    alignas(CImageSource) unsigned char Bytes[sizeof(CImageSource)];
};

CImageSourcePool::CImageSourcePool()
    : Slots(new SSlot[Capacity]), Xs(new double[Capacity]), Ys(new double[Capacity]),
      Parents(new int[Capacity]), Depths(new int[Capacity]), Used(0), Lost(0) {}

// The nodes hold nothing but pointers into the slots: releasing the slots is all.
CImageSourcePool::~CImageSourcePool() = default;

CImageSource* CImageSourcePool::Node(int i) const {
    return std::launder(reinterpret_cast<CImageSource*>(Slots[i].Bytes));
}

void* CImageSourcePool::Allocate(const CImageSource* parent, double x, double y) {
    if (Used >= Capacity) {
        Lost++;
        return nullptr;
    }
    // Nodes take their slots as the recursion creates them, so slot order is the walk's
    // order, and every child's slot lies after its parent's: the flat arrays are written
    // here, as the tree is built.
    const int up =
        parent ? static_cast<int>(reinterpret_cast<const SSlot*>(parent) - Slots.get()) : -1;
    Parents[Used] = up;
    Depths[Used] = up < 0 ? 0 : Depths[up] + 1;
    Xs[Used] = x;
    Ys[Used] = y;
    return Slots[Used++].Bytes;
}

const CImageSource* CImageSourcePool::Build(const SSize* room, const SPos* source, double amplitude,
                                            double reflection, double horizon) {
    // The recursion of CImageSource's constructor, node for node and in its order, with
    // a stack of its own: a child's subtree is built before its next sibling, and each
    // node's children are the images in its walls (left, right, bottom, top) that lie
    // nearer the room than the horizon. Every value is computed as the recursion does.
    Used = 0;
    Lost = 0;
    const double r2 = (horizon * SpeedOfSound) * (horizon * SpeedOfSound);
    const double w = room->width, h = room->height;
    struct SFrame {
        CImageSource* Node;
        int Index;      // its slot
        unsigned Walls; // the children still to build, one bit per wall
    };
    SFrame stack[Capacity];
    int depth = 0;
    // A node in the next slot, as Allocate places it, with the walls it has children in.
    auto open = [&](int parent, double x, double y, double a) __attribute__((always_inline)) {
        const int at = Used++;
        Parents[at] = parent;
        Depths[at] = parent < 0 ? 0 : Depths[parent] + 1;
        Xs[at] = x;
        Ys[at] = y;
        auto* node = new (Slots[at].Bytes) CImageSource;
        node->Amplitude = a;
        node->x = x;
        node->y = y;
        node->Pool = this;
        const bool xLow = x<0, xHigh = x> w, yLow = y<0, yHigh = y> h;
        const double dx = xLow ? -x : (xHigh ? x - w : 0.0);
        const double dy = yLow ? -y : (yHigh ? y - h : 0.0);
        const unsigned walls = (!xLow && x * x + dy * dy < r2) |
                               (!xHigh && (w - x) * (w - x) + dy * dy < r2) << 1 |
                               (!yLow && y * y + dx * dx < r2) << 2 |
                               (!yHigh && (h - y) * (h - y) + dx * dx < r2) << 3;
        stack[depth++] = {node, at, walls};
        return node;
    };
    CImageSource* root = open(-1, source->x, source->y, amplitude);
    while (depth > 0) {
        SFrame& top = stack[depth - 1];
        if (top.Walls == 0) {
            depth--;
            continue;
        }
        const int wall = __builtin_ctz(top.Walls);
        top.Walls &= top.Walls - 1;
        CImageSource* parent = top.Node;
        if (Used >= Capacity) { // full: the pool counts what it had to leave out
            Lost++;
            continue;
        }
        const double x = parent->x, y = parent->y;
        // The image in the wall: left, right, bottom, top.
        const double xs[4] = {-x, 2 * w - x, x, x};
        const double ys[4] = {y, y, -y, 2 * h - y};
        parent->Children[parent->ChildCount++] =
            open(top.Index, xs[wall], ys[wall], parent->Amplitude * reflection);
    }
    return root;
}

void CImageSourcePool::SetReflection(double reflection) {
    for (int i = 1; i < Used; i++)
        Node(i)->Amplitude = Node(Parents[i])->Amplitude * reflection;
}

void CImageSourcePool::Copy(const CImageSource* tree) {
    Used = 0;
    Lost = 0;
    if (tree) CopyNode(tree, nullptr);
}

CImageSource* CImageSourcePool::CopyNode(const CImageSource* from, const CImageSource* parent) {
    void* slot = Allocate(parent, from->x, from->y);
    if (!slot) return nullptr;
    auto* node = new (slot) CImageSource;
    node->Amplitude = from->Amplitude;
    node->x = from->x;
    node->y = from->y;
    node->Pool = this;
    for (int i = 0; i < from->ChildCount; i++)
        if (CImageSource* child = CopyNode(from->Children[i], node))
            node->Children[node->ChildCount++] = child;
    return node;
}
