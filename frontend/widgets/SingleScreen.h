// The one instance of a screen class: made on first use (the registry's
// first call, the controller's start) and deleted by the controller's
// clean-up or a test, which may then make it afresh. A screen mixes it in
// beside BaseScreen and names it a friend, so its constructor stays private.
#pragma once

template <class Screen> class SingleScreen {
public:
    static Screen* GetInstance()
    {
        if (Instance == nullptr) Instance = new Screen();
        return Instance;
    }
    static void DeleteInstance()
    {
        delete Instance;
        Instance = nullptr;
    }

protected:
    SingleScreen() = default;
    ~SingleScreen() = default;

private:
    inline static Screen* Instance = nullptr;
};
