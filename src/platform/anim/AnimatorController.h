#pragma once
// AnimatorController: a compiled animator controller, read once from content/animators/NAME.yaml
// by the runtime and shared by every Animator that names it. Every name in the file (parameters,
// states, transition targets) is resolved to an index at load, so stepping an animator never looks
// a name up.
//
// The file (every key but `layers` is optional; unknown keys are refused):
//
//   time: game            # game (default: follows the time scale) or unscaled (runs while paused)
//   model: person_player  # the model (assets.yaml `models:`) whose clips the states play
//   parameters:           # bool parameters, at most 64
//     - {name: isOpen, default: false}
//   layers:
//     - name: Base        # layer 0 is the first one listed
//       weight: 1         # 0..1, default 1
//       default: Closed   # the state a fresh animator starts in; default: the first state
//       states:
//         - name: Opening
//           clip: run             # a clip of `model`; the state's length and root motion
//                                 # default to the clip's (see below)
//           length: 0.25          # seconds, default 0 (or the clip's duration)
//           loop: false           # a looping state needs a length of at least 0.01 s
//           rootMotion: 1.5       # m/s along the object's forward axis while the state plays
//           fade: {from: 0, to: 1}   # CanvasGroup alpha, linear over the length (each loop);
//                                    # without `from`: from the alpha the state was entered at
//           events:
//             - {time: 0.25, op: Opened, arg: 3}   # time within the state, 0..length
//       transitions:              # checked in file order, those from `any` first
//         - from: [Closed, Closing]   # a state, a list of states, or `any`
//           to: Opening
//           when: {isOpen: true}      # every listed parameter must have the listed value
//           exitTime: 1               # optional: not before length x exitTime in the state
//           duration: 0               # crossfade, seconds
//
// "any" is not a state name: it stands for every state of the layer.
//
// Clips. A state with `clip:` plays that clip of the controller's model from its start when it
// is entered, at the clip's own rate, wrapped when the state loops and held at its last key
// otherwise; a cross-fade blends the two states' clips over the transition's duration (Pose.h,
// animatedPose). Without `length` the state lasts as long as the clip (events and exit times
// count from that). When the clip carries its root along (ModelClip::rootNode) and the state
// gives no `rootMotion`, the state's speed is the clip's rootDistance / duration, so the object
// moves exactly as far as the clip shows, headless too; an explicit `rootMotion` still wins (0
// holds the body in place). A model that renderers draw with this controller need not be the
// controller's own: its clips are found by the same names. Naming a clip without `model:`, a
// model the assets lack or a clip the model lacks refuses the file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"

namespace platform {

class Model;

struct AnimatorController {
    struct Parameter {
        std::string name;
        bool defaultValue = false;
    };
    struct Event {
        double time = 0.0;
        std::string op;
        Value arg;  // empty: the operation is called without an argument
    };
    struct Transition {
        int from = -1;  // -1: from any state
        int to = 0;
        // The conditions: (parameters & mask) == value.
        uint64_t mask = 0;
        uint64_t value = 0;
        double exitTime = -1.0;  // normalized (1 = the end of the state's length); < 0: none
        double duration = 0.0;   // crossfade, seconds
    };
    struct State {
        std::string name;
        double length = 0.0;
        bool loop = false;
        float rootMotion = 0.0f;  // m/s
        std::string clip;         // the clip of the controller's model this state plays, or ""
        int clipIndex = -1;       // its index in that model
        bool fades = false;
        bool fadeFromEntry = false;  // no `from`: start at the alpha the state was entered at
        float fadeFrom = 1.0f;
        float fadeTo = 1.0f;
        std::vector<Event> events;    // sorted by time
        std::vector<int> candidates;  // transitions that may leave this state, in check order
    };
    struct Layer {
        std::string name;
        float weight = 1.0f;
        int defaultState = 0;
        std::vector<State> states;
        std::vector<Transition> transitions;
        int stateIndex(std::string_view name) const;
    };

    std::string name;  // "panel"
    std::string file;  // where it was read from, for messages
    bool unscaledTime = false;
    std::string model;                 // the model whose clips the states play, or ""
    const Model* modelData = nullptr;  // that model, when the content has it
    std::vector<Parameter> parameters;
    uint64_t defaultParameters = 0;  // bit i: parameter i's default
    std::vector<Layer> layers;
    bool usesFades = false;       // some state fades the CanvasGroup
    bool usesRootMotion = false;  // some state moves the object

    // -1 when there is no such parameter or layer.
    int parameterIndex(std::string_view name) const;
    int layerIndex(std::string_view name) const;
};

}  // namespace platform
