# Empty dependencies file for kartuvo_core.
# This may be replaced when dependencies are built.
