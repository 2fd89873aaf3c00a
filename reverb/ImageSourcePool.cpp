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
        unsigned Walls; // the children still to build, one bit per wall
    };
    SFrame stack[Capacity];
    int depth = 0;
    auto open = [&](const CImageSource* parent, double x, double y, double a) -> CImageSource* {
        void* slot = Allocate(parent, x, y);
        if (!slot) return nullptr; // full: counted in Lost
        auto* node = new (slot) CImageSource;
        node->Amplitude = a;
        node->x = x;
        node->y = y;
        node->Pool = this;
        const bool xLow = x<0, xHigh = x> w, yLow = y<0, yHigh = y> h;
        const double dx = xLow ? -x : (xHigh ? x - w : 0.0);
        const double dy = yLow ? -y : (yHigh ? y - h : 0.0);
        unsigned walls = 0;
        if (!xLow && x * x + dy * dy < r2) walls |= 1;
        if (!xHigh && (w - x) * (w - x) + dy * dy < r2) walls |= 2;
        if (!yLow && y * y + dx * dx < r2) walls |= 4;
        if (!yHigh && (h - y) * (h - y) + dx * dx < r2) walls |= 8;
        stack[depth++] = {node, walls};
        return node;
    };
    CImageSource* root = open(nullptr, source->x, source->y, amplitude);
    while (depth > 0) {
        SFrame& top = stack[depth - 1];
        if (top.Walls == 0) {
            depth--;
            continue;
        }
        const unsigned wall = top.Walls & (0u - top.Walls);
        top.Walls &= ~wall;
        CImageSource* parent = top.Node;
        const double x = parent->x, y = parent->y;
        CImageSource* child =
            wall == 1   ? open(parent, -x, y, parent->Amplitude * reflection)
            : wall == 2 ? open(parent, 2 * w - x, y, parent->Amplitude * reflection)
            : wall == 4 ? open(parent, x, -y, parent->Amplitude * reflection)
                        : open(parent, x, 2 * h - y, parent->Amplitude * reflection);
        if (child) parent->Children[parent->ChildCount++] = child;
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
