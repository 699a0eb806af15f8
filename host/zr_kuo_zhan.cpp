/*
 * Sets the scale locally, so a parent's scale still applies to the result.
 */
#include "host/zr_kuo_zhan.h"

mt::Transform& ZR_KuoZhan::Zero(mt::Transform& t_transform) {
    t_transform.setPosition(mt::Vec3(0, 0, 0));
    t_transform.setEulerAngles(mt::Vec3(0, 0, 0));
    t_transform.setLocalScale(mt::Vec3(1, 1, 1));
    return t_transform;
}
