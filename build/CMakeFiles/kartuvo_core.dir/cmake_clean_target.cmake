file(REMOVE_RECURSE
  "libkartuvo_core.a"
)
