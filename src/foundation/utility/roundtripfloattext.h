#pragma once

namespace foundation
{

//
// While one lives on a thread, to_string() prints float and double values, alone or
// inside vectors, colours and other composite texts, with max_digits10 significant
// digits, so that the text reads back as the same value. Test reports use it to show
// values that differ past the default six digits.
//

class RoundTripFloatText
{
  public:
    RoundTripFloatText();
    ~RoundTripFloatText();

    RoundTripFloatText(const RoundTripFloatText&) = delete;
    RoundTripFloatText& operator=(const RoundTripFloatText&) = delete;

  private:
    const bool m_previous;
};

}   // namespace foundation
