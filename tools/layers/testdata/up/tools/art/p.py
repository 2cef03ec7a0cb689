import os
import q  # noqa: E402
