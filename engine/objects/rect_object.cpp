/*
 * Maps the four edge properties of a rectangle to its row in the object layer's rects table; the
 * object itself holds just the row number, so writes and reads share that storage.
 */
#include "engine/objects/rect_object.h"

#include "engine/objects/object_layer.h"

namespace tarn {

namespace {

// Left, Top, Right, Bottom are codes 0..3, the order of the stored edges.
int Edge(P id) {
    switch (id) {
        case P::Left: return 0;
        case P::Top: return 1;
        case P::Right: return 2;
        case P::Bottom: return 3;
        default: return -1;
    }
}

} // namespace

void RectObject::Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) {
    int e = Edge(p.id);
    // Properties other than the edges go to the base class.
    if (e < 0) return Component::Apply(rt, p, ops);
    Objects(rt).rects[size_t(number_)][size_t(e)] = ops.I(0);
}

void RectObject::Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) {
    int e = Edge(p.id);
    if (e < 0) return Component::Read(rt, p, args, out);
    out.Number(Objects(rt).rects[size_t(number_)][size_t(e)]);
}

} // namespace tarn
