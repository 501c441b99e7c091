/** The audit tab: one card per entry shown, newest first, or a note that there is none. */
import type { AuditEntry } from '../../bridge/core-types';
import { useI18n } from '../../i18n/locale-store';
import { Icon } from '../../widgets/icon';
import { auditActionLabel, auditChange, auditProduct, auditReason, localDateAndTime } from './record-texts';

export function AuditList({ entries }: { entries: AuditEntry[] }) {
  const { t } = useI18n();
  if (entries.length === 0) {
    return (
      <div className="records-audit-empty">
        <Icon name="history" />
        <p>{t('records.auditEmpty')}</p>
        <p className="records-muted">{t('records.auditEmptyHint')}</p>
      </div>
    );
  }
  return (
    <ul className="records-audit">
      {entries.map((entry) => (
        <AuditCard key={entry.id} entry={entry} />
      ))}
    </ul>
  );
}

function AuditCard({ entry }: { entry: AuditEntry }) {
  const { t } = useI18n();
  const change = auditChange(entry.detail);
  const reason = auditReason(entry);
  const subject = auditProduct(entry) ?? entry.entity_type;
  return (
    <li className="records-audit-card">
      <div className="records-audit-body">
        <p className="records-audit-head">
          <span className="records-chip">{auditActionLabel(entry.action, t)}</span>
          {subject && <span className="records-audit-subject">{subject}</span>}
        </p>
        {change && (
          <p>
            {t('records.auditChange')}: {change}
          </p>
        )}
        <p className="records-muted">
          {t('records.auditActor')}: {entry.actor ?? 'Unknown'} · {localDateAndTime(entry.created_at)}
        </p>
        <p>
          {t('records.auditReason')}:{' '}
          {reason ?? <em className="records-muted">{t('records.auditNoReason')}</em>}
        </p>
      </div>
      {entry.synced ? (
        <span className="records-badge records-badge-synced">
          <Icon name="cloud_done" />
          {t('records.synced')}
        </span>
      ) : (
        <span className="records-badge records-badge-pending">
          <Icon name="cloud_upload" />
          {t('records.pending')}
        </span>
      )}
    </li>
  );
}
