/** Pieces every onboarding step draws: the header with its back button, and a busy line. */
import type { ReactNode } from 'react';

import { IconButton } from '../../widgets/icon-button';
import { ProgressIcon } from '../../widgets/progress-icon';

export function StepHeader({ title, onBack, backDisabled = false, count }: { title: string; onBack: () => void; backDisabled?: boolean; count?: string }) {
  const heading = <h1 className="onboarding-title">{title}</h1>;
  return (
    <div className="onboarding-step-header">
      <IconButton icon="arrow_back" label="Back" className="onboarding-back" disabled={backDisabled} onClick={onBack} />
      {count ? (
        <div>
          {heading}
          <span className="onboarding-step-count">{count}</span>
        </div>
      ) : (
        heading
      )}
    </div>
  );
}

export function BusyLine({ children }: { children: ReactNode }) {
  return (
    <>
      <ProgressIcon />
      <span>{children}</span>
    </>
  );
}
