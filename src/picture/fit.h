// The size a picture is given on the screen, and how much its WebP decoder
// may shrink it first. Never prints, never exits.
#ifndef PICTURE_FIT_H
#define PICTURE_FIT_H

struct picture_size {
  int width;
  int height;
};

// The size of a width x height picture (each at least 1) fitted within box,
// proportions kept: the largest that fits, each side rounded and at least 1
// pixel; a picture that fits already keeps its size unless enlarge is set.
picture_size fit_within(picture_size picture, picture_size box, bool enlarge);

// The largest whole factor by which a WebP decoder may divide each side of
// picture, as it decodes it, and still leave at least twice the size it is
// fitted to (fitted), so that the last resampling has pixels to spare.
int webp_shrink(picture_size picture, picture_size fitted);

#endif
