// Hand-built reference notes for the composing tests.
#pragma once

#include "engine/theory/pitch.h"

namespace vktest {

inline vk::TimedNote clipNote(double start, double length, int pitch = 60, float velocity = 0.8f) {
    vk::TimedNote n;
    n.start = start;
    n.length = length;
    n.pitch = pitch;
    n.velocity = velocity;
    return n;
}

}  // namespace vktest
