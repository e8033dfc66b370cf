// Something that takes one block, described by a buffer descriptor, for sending.
#pragma once

namespace peltra {

template <typename Descriptor> class writter
{
  public:
    virtual ~writter() = default;
    virtual bool write(Descriptor block) = 0;
};

} // namespace peltra
