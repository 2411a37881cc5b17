#pragma once

#include <functional>
#include <memory>
#include <optional>

// Remembers the last state set and hands it to the attached view model; a view model that attaches
// later is handed the remembered state at once. The view model is held weakly: one that is gone, or
// disposed, is handed nothing. This is how a registry helper lets any code change what a screen
// shows, whether or not that screen exists at the moment.
template<typename Model, typename State>
class StateRelay {
public:
    // Hands `state` to `model`; it may forget() the state, so that the next model is not handed it.
    using Deliver = std::function<void(Model &model, State state)>;

    explicit StateRelay(Deliver deliver)
        : _deliver(std::move(deliver))
    {
    }

    void set(State state)
    {
        _state = std::move(state);
        _handOver();
    }

    void attach(const std::shared_ptr<Model> &model)
    {
        _model = model;
        _handOver();
    }

    void forget() { _state.reset(); }

    const std::optional<State> &state() const { return _state; }

    // The attached view model while it is alive and not disposed.
    std::shared_ptr<Model> attached() const
    {
        auto model = _model.lock();
        if constexpr (requires { model->isDisposed(); }) {
            if (model && model->isDisposed())
                return {};
        }
        return model;
    }

private:
    void _handOver()
    {
        if (const auto model = attached(); model && _state)
            _deliver(*model, *_state);
    }

    Deliver _deliver;
    std::optional<State> _state;
    std::weak_ptr<Model> _model;
};
