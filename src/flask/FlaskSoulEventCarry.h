#pragma once
// A soul event's share of a charge per particle: the flask spreads a tuned part of one
// charge over the particles the event is expected to drop, so a particle may be worth a
// fraction of a soul; the fractions carry over until they make a whole one. Outside an
// event a particle is one soul and the carry is dropped. Owned by the flask; included
// only by the flask's own sources (and their tests).
class FlaskSoulEventCarry {
public:
    // Outside an event: one soul, nothing carried.
    int Plain();
    // In an event: `share` souls more carried; the whole souls come out (0 when none yet).
    int Take(float share);
    float Carried() const { return carry_; }

private:
    float carry_ = 0;
};
