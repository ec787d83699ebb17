// The boxes other parts of the page open: the support box and the client approvals box.

import { openApprovals, sendForApproval } from "./approvals";
import { openSupport } from "./support";

export const dialogs = {
  /** Opens the support box. */
  support: (): void => openSupport(),
  /** Opens the client approvals box. */
  approvals: (): void => openApprovals(),
  /** Fills the approvals box with a finished job's files and opens it on "Send for approval". */
  sendForApproval,
};
