/**
 * `OnboardingRoute`, in front of "/onboarding": the core tells whether the device is ready
 * (`app.readiness`). A ready device goes to "/login" (history
 * replaced) unless "relink=1" asks to link the account again; otherwise the onboarding screen is
 * shown and, when it completes, the app goes to "/" when relinking and to "/login" otherwise.
 */
import { useEffect, useState } from 'react';
import { Navigate, useNavigate, useSearchParams } from 'react-router-dom';

import { call } from '../bridge/rpc-client';
import { OnboardingScreen } from '../screens/onboarding/onboarding-screen';
import { LoadingPlaceholder } from '../widgets/loading-placeholder';

async function deviceIsReady(): Promise<boolean> {
  try {
    await call('app.init');
    return (await call('app.readiness')).ready;
  } catch (error) {
    console.error('OnboardingRoute check failed:', error);
    return false;
  }
}

export function OnboardingRoute() {
  const [ready, setReady] = useState<boolean | null>(null);
  const [search] = useSearchParams();
  const navigate = useNavigate();
  const relinking = search.get('relink') === '1';

  useEffect(() => {
    let current = true;
    void deviceIsReady().then((value) => current && setReady(value));
    return () => {
      current = false;
    };
  }, []);

  if (ready === null) return <LoadingPlaceholder />;
  if (ready && !relinking) return <Navigate to="/login" replace />;
  return <OnboardingScreen relinking={relinking} onComplete={() => navigate(relinking ? '/' : '/login')} />;
}
