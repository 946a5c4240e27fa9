// The object layer's state: the objects of every class, object array
// descriptors, the window layer, and the engine-wide event state.
#pragma once

#include "engine/codes/classes.h"
#include "engine/objects/component.h"
#include "engine/objects/platform.h"
#include "engine/state/stores.h"

#include <array>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarn {

class Runtime;
struct SystemShared;

struct ClassObjects {
    std::vector<Component*> list;                      // list classes (an object may appear twice)
    std::array<Component*, kTableEntries> table{};     // table classes
    Component* single = nullptr;                       // single classes
    std::vector<ArrayDescriptor> arrays;               // by array number; dims 0: not declared
};

class ObjectLayer {
public:
    explicit ObjectLayer(Runtime& rt);
    ~ObjectLayer();
    ObjectLayer(const ObjectLayer&) = delete;
    ObjectLayer& operator=(const ObjectLayer&) = delete;

    ClassObjects& Of(uint8_t cls) { return classes_[size_t(cls - kFirstClass)]; }

    // Operand sets of object statements and reads, kept between statements
    // so that their texts and lists keep their storage: one per nesting
    // depth, since an operand may call a function that runs another object
    // statement (see OperandsInUse).
    std::vector<std::unique_ptr<Operands>> operandSets;
    size_t operandDepth = 0;
    // The object with that number, or null when the number addresses none.
    Component* Lookup(uint8_t cls, int32_t number);
    // A new object of the class with its defaults (not yet stored anywhere).
    Component* NewObject(uint8_t cls);
    // Takes ownership of an object; objects live until the run ends.
    Component* Adopt(std::unique_ptr<Component> object);

    // The window layer, loaded on first use; raises when it is missing.
    Platform& Gui();
    Platform* LoadedGui() { return platform_.get(); }
    // Tests and embedders give the layer a window layer of their own.
    void InstallPlatform(std::unique_ptr<Platform> platform);

    // An exception that must end the run (END, an error of the window-message
    // handler) caught where the platform called in: kept until control is
    // back in engine code, where RethrowPending raises it again.
    void SetPending(std::exception_ptr e);
    bool HasPending() const { return bool(pending_); }
    void RethrowPending() {
        if (pending_) RethrowNow();
    }

    // Font handles: a font's attributes registered under a number.
    int32_t FontHandle(const FontData& font);
    const FontData* FontByHandle(int32_t handle) const;

    // The rectangle objects (class 68), numbers 0..50; number 50 receives
    // the rectangle of owner-draw events. RectAt of another number names none.
    std::array<std::array<int32_t, 4>, kTableEntries> rects{};
    RectValue RectAt(int32_t number) const;
    void SetRect(int32_t number, int32_t left, int32_t top, int32_t right, int32_t bottom);

    // Window-message hook: the hooked form's number (-1: none).
    int32_t hookedForm = -1;
    // The application's hint handler (0: none).
    int32_t hintHandler = 0;
    // The screen cursor and the registered cursor images by index.
    int32_t screenCursor = 0;
    std::map<int32_t, int32_t> cursorImages;
    // Transfer buffer and the program's sockets (system objects).
    std::unique_ptr<SystemShared> system;

private:
    [[noreturn]] void RethrowNow();

    Runtime& rt_;
    // Declared before the objects so that it is destroyed after them.
    std::unique_ptr<Platform> platform_;
    std::array<ClassObjects, kLastClass - kFirstClass + 1> classes_;
    std::vector<std::unique_ptr<Component>> owned_;
    std::exception_ptr pending_;
    std::vector<FontData> fontHandles_;
};

// The runtime's object layer, created on first use.
ObjectLayer& Objects(Runtime& rt);

// Raises "<Source name> objects are not available in this build" for a class
// whose table rows are not built yet.
[[noreturn]] void ClassNotAvailable(const ClassInfo& cls);

} // namespace tarn
