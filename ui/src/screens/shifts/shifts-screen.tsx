/**
 * The shifts screen at "/shifts": the branch's active shift (with the cash expected in the drawer
 * so far, which the core computes) or a button to open one, and the history of closed shifts with
 * the difference between counted and expected cash. Any signed-in operator may close the active
 * shift. The screen reads again after each opening or closing.
 */
import { useState } from 'react';

import { call } from '../../bridge/rpc-client';
import type { Shift } from '../../bridge/core-types';
import { useI18n } from '../../i18n/locale-store';
import { cashAmount, regionalDateTime } from '../../lib/regional-format';
import { useAction } from '../../lib/use-action';
import { useCoreQuery } from '../../lib/use-core-query';
import { ErrorBox } from '../../widgets/error-box';
import { Icon } from '../../widgets/icon';
import { ProgressIcon } from '../../widgets/progress-icon';
import { shiftDuration, signedCash } from './shift-texts';
import './shifts.css';

interface ShiftsView {
  active: Shift | null;
  history: Shift[];
}

async function loadShifts(): Promise<ShiftsView> {
  const [active, history] = await Promise.all([call('shifts.active'), call('shifts.history')]);
  return { active, history };
}

export function ShiftsScreen() {
  const { t } = useI18n();
  const shifts = useCoreQuery(loadShifts);
  const action = useAction();

  const open = () =>
    action.run(async () => {
      await call('shifts.open');
      await shifts.reload();
    }, 'Opening the shift failed.');

  return (
    <section className="shifts-screen">
      <h1 className="shifts-title">{t('shifts.title')}</h1>
      {(action.error ?? shifts.error) && <ErrorBox message={(action.error ?? shifts.error)!} />}
      {!shifts.data ? (
        <div className="shifts-loading" role="status">
          <ProgressIcon />
        </div>
      ) : (
        <>
          {shifts.data.active ? (
            <ActiveShiftCard shift={shifts.data.active} onClosed={shifts.reload} />
          ) : (
            <div className="shifts-card shifts-none">
              <h2>{t('shifts.noActiveShift')}</h2>
              <p>{t('shifts.noActiveHint')}</p>
              <button type="button" className="button button-primary" disabled={action.busy} onClick={() => void open()}>
                <Icon name="schedule" />
                <span>{t('shifts.openShift')}</span>
              </button>
            </div>
          )}
          <ShiftHistory history={shifts.data.history} />
        </>
      )}
    </section>
  );
}

function ActiveShiftCard({ shift, onClosed }: { shift: Shift; onClosed: () => Promise<void> }) {
  const { t } = useI18n();
  const [closing, setClosing] = useState(false);
  const [counted, setCounted] = useState('');
  const action = useAction();

  const cancel = () => {
    setClosing(false);
    setCounted('');
  };
  const confirm = () =>
    action.run(async () => {
      await call('shifts.close', { countedCash: counted });
      cancel();
      await onClosed();
    }, 'Closing the shift failed.');

  const difference = Number(counted) - shift.expected_cash;
  return (
    <div className="shifts-card shifts-active">
      <h2>{t('shifts.activeShift')}</h2>
      <dl className="shifts-facts">
        <div>
          <dt>{t('shifts.openedAt')}</dt>
          <dd>{regionalDateTime(shift.opened_at)}</dd>
        </div>
        <div>
          <dt>{t('shifts.expectedCash')}</dt>
          <dd>{cashAmount(shift.expected_cash)}</dd>
        </div>
      </dl>
      {action.error && <ErrorBox message={action.error} />}
      {!closing ? (
        <button type="button" className="button button-secondary" onClick={() => setClosing(true)}>
          {t('shifts.closeShift')}
        </button>
      ) : (
        <div className="shifts-close-form">
          <div className="field">
            <label className="field-label" htmlFor="shifts-counted">
              {t('shifts.countedCash')}
            </label>
            <input
              id="shifts-counted"
              className="field-input"
              type="number"
              step={0.01}
              min={0}
              inputMode="decimal"
              placeholder="0.00"
              autoFocus
              value={counted}
              onChange={(event) => setCounted(event.target.value)}
            />
          </div>
          {counted !== '' && <DifferenceLine difference={difference} shown={cashAmount(difference)} />}
          <div className="shifts-close-actions">
            <button type="button" className="button button-primary" disabled={action.busy} onClick={() => void confirm()}>
              {t('shifts.confirmClose')}
            </button>
            <button type="button" className="button button-secondary" onClick={cancel}>
              {t('common.cancel')}
            </button>
          </div>
        </div>
      )}
    </div>
  );
}

function ShiftHistory({ history }: { history: Shift[] }) {
  const { t } = useI18n();
  return (
    <div className="shifts-card">
      <h2>{t('shifts.history')}</h2>
      {history.length === 0 ? (
        <p className="shifts-empty">{t('shifts.noHistory')}</p>
      ) : (
        <ul className="shifts-history">
          {history.map((shift) => (
            <li key={shift.id} className="shifts-entry">
              <div className="shifts-entry-head">
                <span>{regionalDateTime(shift.opened_at)}</span>
                <span className="shifts-duration">{shift.closed_at && shiftDuration(shift.opened_at, shift.closed_at)}</span>
              </div>
              <dl className="shifts-columns">
                <div>
                  <dt>{t('shifts.operator')}</dt>
                  <dd>{shift.operator_name}</dd>
                </div>
                <div>
                  <dt>{t('shifts.expected')}</dt>
                  <dd>{cashAmount(shift.expected_cash)}</dd>
                </div>
                <div>
                  <dt>{t('shifts.counted')}</dt>
                  <dd>{shift.counted_cash === null ? '—' : cashAmount(shift.counted_cash)}</dd>
                </div>
              </dl>
              {shift.counted_cash !== null && (
                <DifferenceLine
                  difference={shift.counted_cash - shift.expected_cash}
                  shown={signedCash(shift.counted_cash - shift.expected_cash)}
                />
              )}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

/** Counted minus expected cash, in the success colour when nothing is missing. */
function DifferenceLine({ difference, shown }: { difference: number; shown: string }) {
  const { t } = useI18n();
  return (
    <p className={difference >= 0 ? 'shifts-difference shifts-gain' : 'shifts-difference shifts-loss'}>
      {t('shifts.difference')}: {shown}
    </p>
  );
}
