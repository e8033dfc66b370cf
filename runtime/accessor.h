// The process-wide owner of one lazily created instance. The instance lives until the process
// ends: threads still running at exit may reach it, so it is never destroyed under them.
// Callers serialise get() themselves. Internal to the library.
#pragma once

template <typename T> class accessor
{
  public:
    T& get()
    {
        if (!instance_)
            instance_ = new T;
        return *instance_;
    }

  private:
    T* instance_ = nullptr;
};
